/*
 * Turns a finished panorama's raw cache into output files. Each operation first runs the shared
 * argument check, then works through templates that carry one image through loading, a projection
 * change or resize, logos and writing, with each conversion replacing that image by its result.
 * The facts about the source come from the creator's stored record, which the operations only
 * read. A cancel leaves as an exception, so the images are released on the way out.
 */
#include "velquin/production/creators/pano_creator_import.h"

#include <stdexcept>
#include <string>
#include <utility>

#include <vigra/diff2d.hxx>
#include <vigra/error.hxx>
#include <wx/translation.h>

#include "cached_file_image/cf_convert.h"
#include "scubicsphere/cubic2sphere.h"
#include "scubicsphere/cylinder/cylinder2cubic.h"
#include "scubicsphere/multires/multires_tiled.h"
#include "scubicsphere/raw_cache.h"
#include "scubicsphere/sphere2cubic.h"
#include "velquin/production/creators/psd_layers.h"
#include "velquin/production/export/pano_export.h"
#include "velquin/production/export/project_pano_steps.h"
#include "velquin/production/run/progress_adapters.h"
#include "velquin/verodedi/apply_vero_dedis.h"

namespace velquin {

namespace {

template <class T>
using Image = vigra::CachedFileImage<vigra::RGBValue<T>>;

using Source = PanoCreatorImportImp::Source;

constexpr double kFullTurn = 2.0 * 3.141592653589793;

[[noreturn]] void OutsideImage() {
  throw vigra::PreconditionViolation("srcImageRange(): ROI rectangle outside image.");
}

// The cache file at the working depth T: 8-bit files and 16-bit files for 16-bit work are read
// as they are, 16-bit files for 8-bit work through the depth conversion. 32-bit files are
// refused (no reading of them is defined here). A sphere gets the edit list.
template <class T>
Image<T> Load(const Source& s) {
  // The file has no header, so the size recorded in the source is the only guide to its rows and
  // must match the file.
  Image<T> image(s.width, s.height);
  if (s.bitDepth == 32) throw std::runtime_error(wxTRANSLATE("not support"));
  if constexpr (sizeof(T) == 1) {
    if (s.bitDepth == 8) {
      ReadRawImageFile(s.path, image);
    } else {
      Image<vigra::UInt16> wide(s.width, s.height);
      ReadRawImageFile(s.path, wide);
      ConvertCFImage16To8(wide, image);
    }
  } else {
    // Only a 16-bit file gets here from the operations: Check refuses a requested depth above the
    // source's, so an 8-bit source never reaches 16-bit work.
    ReadRawImageFile(s.path, image);
  }
  // A cube strip's edits wait for ToSphere. A strip that stays a strip, a cylinder or a little
  // planet is written without them.
  if (s.type == 0) ApplyVeroDedis(image, s.edits);
  return image;
}

// The converter reads its source while it writes, so the strip is built apart and replaces `image`
// only after Run succeeds.
template <class T>
void ToCube(Image<T>& image, int faceSize, zedadudazev::handler::IProgressListener* listener) {
  Image<T> strip(1, 1);
  SphereToCubic<vigra::RGBValue<T>> cube;
  cube.source = &image;
  cube.destination = &strip;
  cube.listener = listener;
  cube.angle = kFullTurn;
  cube.face = 6;
  cube.faceSize = faceSize;
  if (!cube.Run()) throw std::runtime_error(wxTRANSLATE("convert sphere to cubic error"));
  image = std::move(strip);
}

// Only the height is passed on; the requested width plays no part. The edits are applied here
// because Load skips them for a strip.
template <class T>
void ToSphere(Image<T>& image, int height, const std::vector<VeroDediOperation>& edits) {
  Image<T> sphere(1, 1);
  CubicToSphere<vigra::RGBValue<T>> convert(image, sphere, nullptr, height,
                                            vigra::Rect2D(0, 0, 0, 0));
  if (!convert.Run()) throw std::runtime_error(wxTRANSLATE("convert cubic to sphere error"));
  ApplyVeroDedis(sphere, edits);
  image = std::move(sphere);
}

template <class T>
void Resize(Image<T>& image, int width, int height) {
  if (image.width() == width && image.height() == height) return;
  Image<T> resized(width, height);
  ResizeCachedBilinear(image, resized, {0, 0, &image, image.width(), image.height()});
  image = std::move(resized);
}

// One file's and the PSD's conversion of a source of type T into type t.
template <class T>
void Convert(Image<T>& image, const Source& s, const PanoOutputSpec& spec) {
  // Check allows only the two crossings tested here or equal types, so the last branch is a plain
  // resize within one projection. For a sphere into a strip, `spec.height` is the face size.
  if (s.type == 0 && spec.type == 1)
    ToCube(image, spec.height, nullptr);
  else if (s.type == 1 && spec.type == 0)
    ToSphere(image, spec.height, s.edits);
  else
    Resize(image, spec.width, spec.height);
}

template <class T, class AfterEach>
void Logos(Image<T>& image, int mode, const wxImage& zenith, const wxImage& nadir,
           int zenithAngle, int nadirAngle, AfterEach afterEach) {
  detail::PasteLogos<T>(image, mode, zenith, nadir, zenithAngle, nadirAngle, afterEach);
}

template <class T>
void WritePano(const Source& s, const PanoOutputSpec& spec, const PanoExportSettings& settings,
               const wxImage& zenith, const wxImage& nadir, int zenithAngle, int nadirAngle) {
  Image<T> image = Load<T>(s);
  Convert(image, s, spec);
  Logos<T>(image, spec.type, zenith, nadir, zenithAngle, nadirAngle, [] {});
  const int x = spec.cropX, y = spec.cropY, w = spec.cropWidth, h = spec.cropHeight;
  // The crop is tested after the conversion, so it counts in output pixels. On an image 8000 wide,
  // x = 2000 with w = 6000 ends at 8000 and passes; w = 6001 throws. The rectangle's right and
  // bottom are exclusive.
  if (x < 0 || y < 0 || x + w > image.width() || y + h > image.height()) OutsideImage();
  ExportPanoramaRegion(image, vigra::Rect2D(x, y, x + w, y + h), settings);
}

// Faces of edge F = the requested height, after `step` percents 5, 35 and 45.
template <class T, class Step>
void WriteFaces(const Source& s, const PanoOutputSpec& spec, const wxArrayString& paths,
                PanoExportSettings settings, const wxImage& zenith, const wxImage& nadir,
                int zenithAngle, int nadirAngle, Step step) {
  Image<T> image = Load<T>(s);
  step(5);
  if (s.type == 0)
    ToCube(image, spec.height, nullptr);
  else
    Resize(image, spec.width, spec.height);
  step(35);
  Logos<T>(image, spec.type, zenith, nadir, zenithAngle, nadirAngle, [] {});
  step(45);
  const int F = spec.height;
  for (int i = 0; i < 6; ++i) {
    // Tested face by face, after the earlier ones are written: with F = 1000 and a width of 5500,
    // faces 0 to 4 are exported and the sixth throws.
    if ((i + 1) * F > image.width() || F > image.height()) OutsideImage();
    settings.path = paths[i].utf8_string();
    ExportPanoramaRegion(image, vigra::Rect2D(i * F, 0, (i + 1) * F, F), settings);
    step(static_cast<int>((i + 1) * 9.0 + 45));
  }
}

// Brings the source to a cube strip, pastes the logos and cuts the tiles. Conversion and tiling
// report through listeners in narrowed ranges, the logos through `step`. A source that is already
// a strip goes straight to the logos at its own size; `spec` serves only for a cylinder's crop.
template <class T, class Step>
void WriteTiles(const Source& s, const PanoOutputSpec& spec, const std::string& folder,
                const std::string& compression, const wxImage& zenith, const wxImage& nadir,
                int zenithAngle, int nadirAngle, PanoCreatorProgressControl* progress, int ws,
                int we, Step step) {
  const bool eight = sizeof(T) == 1;
  Image<T> image = Load<T>(s);
  if (eight) step(10);
  // For a window of 0 to 100 the unit is 1.0101, so the conversion gets 10 to 40 at 8 bits and 0
  // to 30 at 16.
  const double unit = (we - ws) / 99.0;
  const int from = eight ? static_cast<int>(ws + unit * 10) : ws;
  const int to = static_cast<int>(ws + unit * (eight ? 40 : 30));
  // Here F is the percent reached so far, not a face edge as in WriteFaces: it carries the
  // position from conversion to logos to tiling.
  int F = eight ? 10 : 0;
  if (s.type == 0 || s.type == 2) {
    // The crop is in the coordinates of the loaded picture, since no resize comes before it; one
    // as large as the full requested size is skipped.
    if (s.type == 2 && (spec.cropWidth < spec.width || spec.cropHeight < spec.height)) {
      CropCachedImageArgs<vigra::RGBValue<T>> crop;
      crop.image = &image;
      crop.x0 = spec.cropX;
      crop.y0 = spec.cropY;
      crop.x1 = spec.cropX + spec.cropWidth;
      crop.y1 = spec.cropY + spec.cropHeight;
      if (!CropCachedImage(crop))
        throw std::runtime_error(wxTRANSLATE("multi res crop image error"));
    }
    if (progress) progress->SetRange(from, to);
    IProgressListenerImp listener(progress);
    if (s.type == 0) {
      ToCube(image, 0, &listener);
    } else {
      Image<T> strip(1, 1);
      CylinderToCubic<vigra::RGBValue<T>> cube(image, strip, &listener, s.hfov);
      cube.faceSize = 0;
      if (!cube.Run()) throw std::runtime_error(wxTRANSLATE("convert cylinder to cubic error"));
      image = std::move(strip);
    }
    if (progress) progress->SetRange(ws, we);
    F = eight ? 40 : 30;
  }
  // The image is a strip by now for each source type, hence mode 1 and not `spec.type`. Each
  // callback adds 5: from 40, two calls report 45 and 50, and either may throw a cancel.
  Logos<T>(image, 1, zenith, nadir, zenithAngle, nadirAngle, [&] {
    F += 5;
    step(F);
  });
  // Tiling takes what is left after the percent reached: F = 50 in a window of 0 to 100 starts it
  // at 50, cut from 50.5.
  if (progress) progress->SetRange(static_cast<int>(ws + unit * F), we);
  IProgressListenerImp listener(progress);
  Cubic2MultiResTiled<vigra::RGBValue<T>> tiler(image, folder, compression, &listener);
  // The result is held so that the window is restored before an error is thrown.
  const bool ok = tiler.Run();
  if (progress) progress->SetRange(ws, we);
  if (!ok) throw std::runtime_error(wxTRANSLATE("cubic to multi-resolution error."));
}

}  // namespace

PanoCreatorImportImp::PanoCreatorImportImp(const wxString& sourcePath, int bitDepth, int width,
                                           int height, int type, int hfov,
                                           const std::vector<VeroDediOperation>& edits)
    : source_{sourcePath.Clone(), bitDepth, width, height, type, hfov, edits} {}

// The base copy carries the `progress` pointer along, so a clone reports to the same control until
// its user sets another. A plain wxImage copy shares its pixels, hence Copy().
PanoCreatorImportImp::PanoCreatorImportImp(const PanoCreatorImportImp& other)
    : PanoCreator(other),
      source_(other.source_),
      image_(other.image_.IsOk() ? other.image_.Copy() : wxImage()) {
  source_.path = other.source_.path.Clone();
}

PanoCreator* PanoCreatorImportImp::Clone() const { return new PanoCreatorImportImp(*this); }

bool PanoCreatorImportImp::StepProgress(int percent) {
  if (!progress) return true;
  progress->SetPercent(percent);
  return !progress->IsCancelled();
}

// The order of the tests decides which error shows. With a 16-bit source, asking for 32 fails at
// the depth comparison; a 32-bit source passes it and is refused only at the end, after a wrong
// projection has had its own message. `requestedType` matters only for one file and the PSD.
void PanoCreatorImportImp::Check(Operation operation, int bitDepth, int requestedType) const {
  const auto known = [](int depth) { return depth == 8 || depth == 16 || depth == 32; };
  if (!known(source_.bitDepth)) throw std::runtime_error(wxTRANSLATE("src pano bit error"));
  if (!known(bitDepth)) throw std::runtime_error(wxTRANSLATE("dest pano bit error"));
  if (bitDepth > source_.bitDepth)
    throw std::runtime_error(wxTRANSLATE("dest pano bit should no more than src pano bit"));
  const int T = source_.type, t = requestedType;
  switch (operation) {
    case Operation::kPano:
    case Operation::kLayers:
      if (!((T == 0 && t == 1) || (T == 1 && t == 0) || T == t))
        throw std::runtime_error(wxTRANSLATE("operation is not support"));
      break;
    case Operation::kFaces:
      if (T != 0 && T != 1) throw std::runtime_error(wxTRANSLATE("operation is not support"));
      break;
    case Operation::kTiles:
      if (T != 0 && T != 1 && T != 2) throw std::runtime_error(wxTRANSLATE("pano type error"));
      break;
  }
  // Production works at 8 or 16 bits.
  if (bitDepth == 32 || source_.bitDepth == 32)
    throw std::runtime_error(wxTRANSLATE("not support"));
}

void PanoCreatorImportImp::CreatePano(const wxString& path, const wxString& compression,
                                      const PanoOutputSpec& spec, int32_t*, int bitDepth,
                                      float resolution, const wxImage& zenithLogo,
                                      const wxImage& nadirLogo, int zenithAngle, int nadirAngle) {
  Check(Operation::kPano, bitDepth, spec.type);
  PanoExportSettings settings;
  settings.path = path.utf8_string();
  settings.compression = compression.utf8_string();
  settings.resolution = resolution;
  if (bitDepth == 8)
    WritePano<vigra::UInt8>(source_, spec, settings, zenithLogo, nadirLogo, zenithAngle,
                            nadirAngle);
  else
    WritePano<vigra::UInt16>(source_, spec, settings, zenithLogo, nadirLogo, zenithAngle,
                             nadirAngle);
}

void PanoCreatorImportImp::CreateLayers(const wxString& path, const PanoOutputSpec& spec,
                                        int32_t*, int bitDepth, const wxImage& zenithLogo,
                                        const wxImage& nadirLogo, int zenithAngle,
                                        int nadirAngle) {
  int s = 0, e = 100;
  if (progress) progress->GetRange(&s, &e);
  Check(Operation::kLayers, bitDepth, spec.type);
  // The layered file is made at 8 bits whatever `bitDepth` says: 16 only has to pass Check, and a
  // 16-bit source is converted on loading.
  Image<vigra::UInt8> image = Load<vigra::UInt8>(source_);
  Convert(image, source_, spec);
  Logos<vigra::UInt8>(image, spec.type, zenithLogo, nadirLogo, zenithAngle, nadirAngle, [] {});
  if (!StepProgress(85)) throw std::runtime_error(wxTRANSLATE("Canceled"));
  PsdLayerSource layer;
  layer.name = "layer1";
  layer.image = &image;
  layer.transparency = PsdLayerSource::Transparency::kOpaque;
  WritePsdLayers(path.utf8_string(), image.width(), image.height(), {layer}, "");
  if (progress) progress->SetPercent(e);
}

void PanoCreatorImportImp::CreateCubeFaces(const wxArrayString& facePaths,
                                           const wxString& compression,
                                           const PanoOutputSpec& spec, int bitDepth,
                                           float resolution, const wxImage& zenithLogo,
                                           const wxImage& nadirLogo, int zenithAngle,
                                           int nadirAngle) {
  Check(Operation::kFaces, bitDepth, spec.type);
  // WriteFaces indexes paths 0 to 5 without a test of its own.
  if (facePaths.size() != 6) throw std::runtime_error(wxTRANSLATE("six face paths are needed"));
  PanoExportSettings settings;
  settings.compression = compression.utf8_string();
  settings.resolution = resolution;
  // Turns a refusal to go on into an exception, so the per-depth code needs no cancel test.
  // Nothing here removes the faces already written.
  const auto step = [this](int percent) {
    if (!StepProgress(percent)) throw std::runtime_error(wxTRANSLATE("Canceled"));
  };
  if (bitDepth == 8)
    WriteFaces<vigra::UInt8>(source_, spec, facePaths, settings, zenithLogo, nadirLogo,
                             zenithAngle, nadirAngle, step);
  else
    WriteFaces<vigra::UInt16>(source_, spec, facePaths, settings, zenithLogo, nadirLogo,
                              zenithAngle, nadirAngle, step);
}

void PanoCreatorImportImp::CreateMultiResolution(const wxString& tileFolder,
                                                 const wxString& compression,
                                                 const PanoOutputSpec& spec, int bitDepth,
                                                 const wxImage& zenithLogo,
                                                 const wxImage& nadirLogo, int zenithAngle,
                                                 int nadirAngle) {
  Check(Operation::kTiles, bitDepth, spec.type);
  // The window is read once here and handed down, because WriteTiles narrows it and needs the
  // original bounds to restore it.
  int s = 0, e = 100;
  if (progress) progress->GetRange(&s, &e);
  const auto step = [this](int percent) {
    if (!StepProgress(percent)) throw std::runtime_error(wxTRANSLATE("Canceled"));
  };
  const std::string folder = tileFolder.utf8_string();
  const std::string quality = compression.utf8_string();
  if (bitDepth == 8)
    WriteTiles<vigra::UInt8>(source_, spec, folder, quality, zenithLogo, nadirLogo, zenithAngle,
                             nadirAngle, progress, s, e, step);
  else
    WriteTiles<vigra::UInt16>(source_, spec, folder, quality, zenithLogo, nadirLogo, zenithAngle,
                              nadirAngle, progress, s, e, step);
}

}  // namespace velquin
