#pragma once
// CPU strip-wise feather executor (render mode 1 with feather blending), the mode every memory
// plan keeps last: the whole-image feather executor's pixels for a panorama of any size. The
// weight sum and the colour sums live in cached (disk-backed) images; every photo is projected
// strip by strip, each strip weighted by the photo's feather weights and added into the sums
// through strip-sized buffers, and after the last photo the sums are divided into the output
// strip by strip. A photo's weights are stretched from its working-size feather mask for each
// strip as it is needed, so no render-sized weight image is stored.
//
// Strips: block lines = min(H, floor(F / (3 W))) with F the strip budget (blockMB MiB, half of it
// for 16-bit samples), at least 1. Memory held beyond the cached images' budget: five strips of
// W x block lines and one band of photo rows. Work per photo is limited to its bounding box.
//
// Output: the weighted mean with full alpha where some weight reached a pixel; black and
// transparent elsewhere, whatever an earlier strip left in the buffers. Photos with an
// exclusion alpha or a tilt are the exception to equal pixels with the whole-image executor:
// the strip projection tests the alpha at the truncated photo position and has no half-turned
// second mapping (strip_projection.h).
//
// Nothing is caught: a cancellation ("PanoRender cancelled!"), an allocation failure or an image
// precondition leaves initialize or execute as an exception.
//
// Threads: as every executor (pano_executor.h); OpenMP loops run over in-memory strips only.
#include <cstdint>

#include <vigra/basicimage.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "render/executors/cpu/feather/feather_steps.h"
#include "render/executors/pano_executor.h"
#include "render/projection/strip_projection.h"

namespace VigraPanoRender {

template <class ImageType, class AlphaType>
class CPUBWFBPanoCreationExecutor : public PanoCreationExecutor<ImageType, AlphaType> {
 public:
  using Base = PanoCreationExecutor<ImageType, AlphaType>;
  using T = typename Base::Sample;
  using Director = typename Base::Director;
  using Listener = zedadudazev::PanoRender::PanoRenderProgressListener;
  using Rgb = vigra::RGBValue<T>;
  using Sum = FeatherSumOf<T>;
  using RgbSum = vigra::RGBValue<Sum>;
  using RgbStrip = vigra::BasicImage<Rgb>;
  using MaskStrip = vigra::BasicImage<T>;
  using SumStrip = vigra::BasicImage<Sum>;
  using RgbSumStrip = vigra::BasicImage<RgbSum>;

  // The strip budget is the director's CPU block size.
  CPUBWFBPanoCreationExecutor(Director* director, ImageType* panoImage, AlphaType* panoAlpha,
                              Listener* listener);
  // Prints the seconds spent accumulating and normalising.
  ~CPUBWFBPanoCreationExecutor() override;

  bool initialize() override;
  bool execute() override;

  // Projects photo i strip by strip and adds it, weighted, into the sums (a single photo goes
  // straight into the outputs). True, also for a photo that misses the render area; false when
  // the director has no feather weights for it.
  bool ProjectAndBlendImage(int i);
  // Takes photo i's working-size feather mask; false when the director has none for it.
  bool BuildFeatherMask(int i);
  // The strip of full-panorama rows s..e of photo i (box: its box in output coordinates):
  // projected, weighted and added into the sums. The seconds spent projecting and adding.
  float ProjectAndAccumulateStrip(int i, int s, int e, const IntRect& box, float gain);
  // The sums divided into the outputs, strip by strip. True.
  bool NormalizeToOutput();

  // Read access for tests and diagnostics.
  int Progress() const { return static_cast<int>(progress); }
  int ProgressStep() const { return progressStep; }
  int BlockMB() const { return blockMB; }
  int BlockLines() const { return blockLines; }
  const vigra::CachedFileImage<Sum>& FeatherWeights() const { return featherWeights; }

 protected:
  // A render that runs the strip steps below elsewhere (on a device): its own strip budget,
  // the word its console lines start with ("GPU") and the tag of its strip-plan line.
  CPUBWFBPanoCreationExecutor(Director* director, ImageType* panoImage, AlphaType* panoAlpha,
                              Listener* listener, int stripBudgetMB, const char* label,
                              const char* planTag);
  // The steps such a render takes over; here their host forms. A replacement that fails
  // throws, and its owner turns that into a failed render.
  // The only photo's strip (full-panorama rows and columns, inside its box) into the outputs.
  virtual void ProjectStripToOutput(int i, const IntRect& strip, const IntRect& box,
                                    float gain);
  // Photo i's strip projected into stripImage / stripMask (strip row 0 is strip.y0, column x
  // is window column x); false when it adds nothing.
  virtual bool ProjectIntoStrip(int i, const IntRect& strip, const IntRect& box, float gain);
  // The projected strip, weighted by stripFeather, added into stripWeights / stripSums over
  // `band` (strip coordinates).
  virtual void AccumulateStrip(const IntRect& band);
  // The first `rows` rows of stripWeights / stripSums divided into stripImage / stripMask
  // (full width); pixels without weight black and transparent.
  virtual void NormalizeStrip(int rows);

  void Report(int percent);
  void CheckCancel();

  Listener* listener;
  const char* label = "CPU";
  const char* planTag = "CPU BLOCK-WISE";
  int progressStep = 0;
  unsigned int progress = 0;
  int blockMB = 0;
  int blockLines = 0;

  MaskStrip workingFeather;  // the current photo's feather mask at the working size
  MaskStrip stripFeather;
  RgbStrip stripImage;
  MaskStrip stripMask;
  // The photo rows of the current photo's strips.
  PhotoBand<Rgb, T> photoBand;
  SumStrip stripWeights;
  RgbSumStrip stripSums;
  vigra::CachedFileImage<Sum> featherWeights;
  vigra::CachedFileImage<RgbSum> featherSums;
  float calcSeconds = 0;
};

template <class T>
using CachedCPUBWFBPanoCreationExecutor =
    CPUBWFBPanoCreationExecutor<CachedPanoImage<T>, CachedPanoAlpha<T>>;

}  // namespace VigraPanoRender

extern template class VigraPanoRender::CPUBWFBPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt8>, VigraPanoRender::CachedPanoAlpha<vigra::UInt8>>;
extern template class VigraPanoRender::CPUBWFBPanoCreationExecutor<
    VigraPanoRender::CachedPanoImage<vigra::UInt16>,
    VigraPanoRender::CachedPanoAlpha<vigra::UInt16>>;
