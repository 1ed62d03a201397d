#pragma once
// The director of one still-image render job: it holds the caller's inputs, the geometry of the
// output and of every photo, the memory plan with its list of rendering modes and the
// working-scale material of the seam, colour and feather stages. Its constructor sets the
// defaults and decides on the caller's seam masks; Initialize runs the preparation stages in a
// fixed order, reporting progress 0 to 20; the destructor frees everything, on every way out.
// The stages and the executors read and write the members directly.
//
// Threads: one director serves one job on one thread (the job's thread); the stages parallelise
// inside with OpenMP. The listener is called from that thread only.
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>
#include <vigra/sized_int.hxx>

#include "panocoordstrans/panocoordstrans.h"
#include "panocoordstrans/rotation.h"
#include "render/color/color_samples.h"
#include "render/color/exposure_optimizer.h"
#include "render/color/gain_solver.h"
#include "render/records/crop_info.h"
#include "oclgpubaseitem/gpu_device_info.h"
#include "render/records/render_listeners.h"
#include "render/records/render_params.h"
#include "render/records/render_records.h"
#include "render/seams/seam_path.h"

// Panorama point (x, y) of a t-type panorama (0 spherical, 1 cylindrical, 2 little planet) to
// the yaw and pitch (radians) of the rotation that brings it to the panorama centre. Another
// type leaves the outputs unwritten. Always true.
bool PanoPointToYawPitch(int t, int width, int height, int hfov, double x, double y, double& yaw,
                         double& pitch);

// The members and stages that do not depend on the sample type.
class PanoDirectorBase {
 public:
  using Listener = zedadudazev::PanoRender::PanoRenderProgressListener;

  // Throws std::invalid_argument when renderParams or outputParams is null.
  PanoDirectorBase(std::vector<ImageRenderParams>* renderParams, PanoOutputParams* outputParams,
                   Listener* listener, GpuDeviceInfo* gpu, int forcedMode,
                   std::vector<ViewTransform>* viewTransforms);
  virtual ~PanoDirectorBase();
  PanoDirectorBase(const PanoDirectorBase&) = delete;
  PanoDirectorBase& operator=(const PanoDirectorBase&) = delete;

  // ---- Preparation stages without pixels. ----
  // Panorama type, size rule, working-scale factors and the view rotation; false when the
  // output size breaks the rule of its type.
  bool SetupPanoType(unsigned int width, unsigned int height);
  // Per-photo camera descriptions, as given and view-rotated; refills rotatedParams of the
  // output description. False for a job without photos.
  bool SetupImageParams();
  // The output, full-sphere and working panorama descriptions.
  void SetupPanoDescriptions();
  // Each photo's transforms from the output panorama and from the working panorama. True.
  bool PrepareTransforms();
  // Each photo's bounds in the output and in the full sphere, and their union.
  void ComputeImageBounds();
  // Rendered area, crop and wrap-around flags; false for an empty rendered area.
  bool SetupCrop();
  // Render modes, strip budgets, pyramid and virtual-view geometry; writes
  // "RuntimeMemStatus.txt" into the work folder. Never fails.
  void PlanRenderModes();
  // Host and device bytes that `mode` needs (see PlanRenderModes); for mode 1 `blockMB` is the
  // strip budget to estimate, for mode 3 it is replaced by the GPU strip budget.
  void EstimateModeMemory(int mode, int& blockMB, uint64_t& hostBytes,
                          uint64_t& deviceBytes) const;

  // ---- Seam rules shared by the colour and seam stages (no pixels). ----
  // Working mask size of the output type: 800 x 400 sphere, 800 x the scaled height
  // cylinder, 800 x 800 little planet. Another type leaves both unchanged. True.
  bool GetZoomedMaskSize(int& width, int& height) const;
  // 1 zenith photo (pitch >= 80), -1 nadir photo (pitch <= -80), 0 side photo.
  int GetPoleSide(int i) const;
  // Whether photos i and j get a seam (and are compared for colour); t, 0 on entry, becomes 1
  // for a horizontal seam.
  bool CheckSeamPair(int i, int j, int& t) const;
  // The fisheye rule that leaves out every second side neighbour; `announce` tells whether
  // the skip is reported.
  bool SkipSeamPair(int i, int j, bool& announce) const;
  // The highest photo index named in weakBlendImages, and the highest nadir photo that is
  // not that one; -1 for none.
  int WeakBlendImage() const;
  int TrueNadirImage() const;
  // Centred working-panorama x of photo i's centre.
  double PhotoCentreX(int i) const;
  // Columns that bring each photo's centre to the working panorama's centre column.
  void ComputeCenterShifts();
  // Scales, filters and summarises the colour samples of the pair a < b for the next gain
  // solve; false when none is left.
  bool UpdatePairStatistics(int a, int b);
  // Appends the text to "blend_info.txt" in the work folder; dropped (one log line) when the
  // file cannot be opened.
  void AppendBlendInfo(const std::string& text) const;
  // Whole-photo working projection fits in memory: photo bytes at most 600 MiB.
  static bool UseWholeZoomMode(int width, int height, int bytesPerSample);

  // ---- Queries. ----
  bool IsWeakBlendImage(int i) const;
  // Photo 0 asks for exposure correction and the colour stage succeeded.
  bool UseCorrectedGains() const;
  bool NeedVirtualNadir() const { return needVirtualNadir; }
  bool NeedVirtualZenith() const { return needVirtualZenith; }
  bool WrapsAround() const { return wrapsAround; }
  bool IsCropped() const { return isCropped; }
  int GetVirtualViewWidth() const { return virtualViewWidth; }
  int GetVirtualViewHeight() const { return virtualViewHeight; }
  int GetVirtualLevelWidth(int level) const { return virtualLevelWidths[level]; }
  int GetVirtualLevelHeight(int level) const { return virtualLevelHeights[level]; }
  const int* GetVirtualLevelWidths() const { return virtualLevelWidths.get(); }
  const int* GetVirtualLevelHeights() const { return virtualLevelHeights.get(); }
  int GetVirtualPyramidLevels() const { return virtualPyramidLevels; }
  int GetLevelWidth(int level) const { return levelWidths[level]; }
  int GetLevelHeight(int level) const { return levelHeights[level]; }
  const int* GetLevelWidths() const { return levelWidths.get(); }
  const int* GetLevelHeights() const { return levelHeights.get(); }
  int GetPyramidLevels() const { return pyramidLevels; }
  void GetSourceSize(int& w, int& h) const { w = srcWidth; h = srcHeight; }
  CropInfo GetCropInfo() const {
    return CropInfo{cropWidth, cropHeight, outWidth, outHeight, cropLeft, cropTop};
  }
  const ImageParams& GetEquirectParams() const { return equirectParams; }
  const ImageParams& GetVirtualViewParams() const { return virtualViewParams; }
  int GetVirtualBandRows() const { return virtualBandRows; }
  double GetVirtualViewQuarterFov() const { return virtualViewQuarterFov; }
  const ProjParams& GetPanoToVirtual() const { return panoToVirtual; }
  const ProjParams& GetVirtualToPano() const { return virtualToPano; }
  const IntRect& GetPanoRoi(int i) const { return panoRois[i]; }
  bool GetUseMask(int i) const { return (*renderParams)[i].B_Use_Mask; }
  const ProjParams& GetPanoTransform(int i) const { return panoTransforms[i]; }
  const ImageParams& GetRotatedImageParams(int i) const { return rotatedImageParams[i]; }
  const ImageParams& GetPanoParams() const { return panoParams; }
  unsigned int GetBitsPerSample() const { return bitsPerSample; }
  // Window of the feather blur: the feather width plus 3, made odd by adding 1.
  int GetFeatherBoxSize() const {
    const int k = static_cast<int>(outputParams->featherWidth + 3.0);
    return k % 2 == 0 ? k + 1 : k;
  }
  // Turns the virtual pole view that the memory plan defined straight up (which == 1) or down
  // (any other value) and rebuilds both of its transforms. True.
  bool SetupVirtualZenithNadirView(int which);

  // ---- Members, in the order of the job record. Owned arrays are null until a stage makes
  // them; the caller's objects are not owned. ----
  std::vector<int> renderModes;  // RenderMode values to try, in order
  bool hasGpu = false;
  int panoType = 0;  // 0 spherical, 1 cylindrical, 2 little planet
  unsigned int imageCount = 0;
  int lensType = 0;
  int srcWidth = 0, srcHeight = 0;  // photo 0
  int renderWidth = 0, renderHeight = 0;
  int halfWidth = 0, halfHeight = 0;
  GpuDeviceInfo* gpuDevice = nullptr;
  int gpuHostMemMB = 0;
  int cpuBlockMB = 0;
  int gpuBlockMB = 0;
  int zoomStripRows = 0;
  std::vector<ImageRenderParams>* renderParams = nullptr;
  PanoOutputParams* outputParams = nullptr;
  bool computeSeamMasks = false;
  bool runWorkingStages = false;
  bool doColorCorrection = false;
  bool colorCorrected = false;
  std::vector<ViewTransform>* viewTransforms = nullptr;
  std::unique_ptr<ImageParams[]> imageParams;         // as given
  std::unique_ptr<ImageParams[]> rotatedImageParams;  // with the view rotation
  int panoWidth = 0, panoHeight = 0;
  int cropWidth = 0, cropHeight = 0;
  int outWidth = 0, outHeight = 0;
  int cropLeft = 0, cropTop = 0;
  bool isCropped = false;
  bool wrapsAround = false;
  ImageParams panoParams;
  ImageParams equirectParams;
  double zoomScaleX = 0, zoomScaleY = 0;
  ImageParams zoomedPanoParams;
  int zoomedWidth = 0, zoomedHeight = 0;
  std::unique_ptr<ProjParams[]> panoTransforms;    // panoParams to rotatedImageParams[i]
  std::unique_ptr<ProjParams[]> zoomedTransforms;  // zoomedPanoParams to imageParams[i]
  float cylinderHfov = 0;
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  std::unique_ptr<IntRect[]> panoRois;
  std::unique_ptr<IntRect[]> equirectRois;
  std::unique_ptr<std::unique_ptr<IntRect[]>[]> overlapRects;
  std::unique_ptr<int[]> overlapFlags;
  std::unique_ptr<int[]> colorPairFlags;
  std::unique_ptr<int[]> overlapMatrix;
  std::unique_ptr<int[]> pairScratch;
  VQ::Render::GainSolver gainSolver;  // its gains are the colour-correction gains per photo
  unsigned int maxGainIterations = 0;
  unsigned int bitsPerSample = 0;
  std::unique_ptr<std::vector<VQ::Render::SeamPath>[]> seamPaths;  // one list per photo
  std::unique_ptr<int[]> levelWidths, levelHeights;  // pyramidLevels + 1 entries
  int pyramidLevels = 0;
  bool allowVirtualView = false;
  ImageParams virtualViewParams;
  ProjParams virtualToPano, panoToVirtual;
  bool needVirtualZenith = false, needVirtualNadir = false;
  int virtualViewWidth = 0, virtualViewHeight = 0;
  std::unique_ptr<int[]> virtualLevelWidths, virtualLevelHeights;
  int virtualPyramidLevels = 0;
  double virtualViewQuarterFov = 0;
  int virtualBandRows = 0;
  bool hasViewRotation = false;
  RotationMatrix viewRotation;
  std::unique_ptr<int[]> centerShifts;
  int smartSeamOption = 0;
  Listener* listener = nullptr;
  VQ::Render::ExposureOptimizer exposureOptimizer;  // its gains are the exposure gains
  std::vector<VQ::Render::ColorCorrespondence> colorCorrespondences;
  // Set by Initialize: an exposure fit whose gains the seams do not use runs on a thread of
  // its own beside the seam stage; exposureFit then gives its lines, printed when it is
  // collected (FinishExposureFit) before the hand-over to the executor.
  bool fitBesideSeams = false;
  std::future<std::string> exposureFit;
  GpuDeviceInfo* renderGpu = nullptr;
  Listener* renderListener = nullptr;
  int forcedMode = -1;
  // An executor freed the photos' pixels (outputParams->releasePhotos): no other mode can run.
  bool photosReleased = false;

 protected:
  // Progress p, then the cancellation check.
  void Report(int p);
  // Waits for an exposure fit running beside the seams and prints its lines; its failure
  // comes out here. Nothing when none runs.
  void FinishExposureFit();
};

template <class T>
class PanoDirector : public PanoDirectorBase {
 public:
  using Mask = vigra::BasicImage<T>;
  using RgbImage = vigra::BasicImage<vigra::RGBValue<T>>;

  // The output record's image and alpha become panoImage and panoAlpha. seamMasks and
  // viewTransforms may be null. Throws std::invalid_argument when a required pointer is null.
  PanoDirector(std::vector<RenderImage<T>>* images, std::vector<ImageRenderParams>* renderParams,
               RenderImage<T>* output, PanoOutputParams* outputParams, Listener* listener,
               GpuDeviceInfo* gpu, int forcedMode, std::vector<MaskImageRef<T>>* seamMasks,
               std::vector<ViewTransform>* viewTransforms);
  ~PanoDirector() override;

  // Defaults and the decision on the caller's seam masks.
  void SetDefaults();
  // True when the job is ready to render, false when a preparation stage fails; throws
  // std::runtime_error "PanoRender cancelled!" when the listener cancels.
  bool Initialize();
  // Frees everything; runs once, from the destructor.
  void Release();
  // Frees the working-scale material that only the preparation reads (the projected working
  // photos and their coverage, lens and overlap masks, the colour samples), keeping what the
  // executors read: the seam and feather masks. The render entries call it between the
  // preparation and the executors.
  void ReleasePreparation();

  // Photo i's working seam mask, or its working coverage mask, seen through the view rotation,
  // into zoomedPanoMask (which must have the working size).
  void ReprojectSeamMaskToView(int i);
  void ReprojectImageMaskToView(int i);

  const vigra::CachedFileImage<vigra::RGBValue<T>>& GetImage(int i) const {
    return (*images)[i].image;
  }
  const vigra::CachedFileImage<T>& GetAlpha(int i) const { return (*images)[i].alpha; }

  // The colour-gain workspace for imageCount photos.
  virtual void SetupGainSolver();

  // ---- Working-scale stages; each takes only the director. ----
  virtual bool ProjectZoomedImages();
  virtual bool FindOverlaps();
  virtual bool CorrectColorGains();
  virtual void FindSmartSeams();
  virtual void FindGraphCutSeams();
  virtual void CreateFeatherMasks();

  // ---- Steps of the working-scale stages. ----
  // Photo i projected into the working panorama (colour and coverage, both W x H, zero
  // outside), reading the whole photo into memory or strip by strip.
  void ProjectZoomedPhoto(int i, bool wholeMode, RgbImage& image, Mask& coverage);
  // The whole-photo form of it in two steps: photo i (and its alpha when it has a mask) read
  // into memory, on the thread that uses the cached photos; then projected from there, which
  // may run on any thread.
  void ReadZoomedSource(int i, RgbImage& buffer, Mask& alpha);
  void ProjectZoomedSource(int i, const RgbImage& buffer, const Mask& alpha, RgbImage& image,
                           Mask& coverage);
  // Photo i's seam mask or coverage mask in the output's frame, into the top-left of out
  // (at least GetZoomedMaskSize); only pixels a source value reaches are written. True.
  bool GetZoomedSeamMask(int i, Mask& out);
  bool GetZoomedImageMask(int i, Mask& out);
  // Photo i's feather weights (working mask size) into the top-left of out; false, copying
  // nothing, when the job blends multi-band or has no feather mask for the photo.
  bool GetFeatherMask(int i, Mask& out);
  // Colour samples of the pair i < j into the gain solver and `found`, its info line into
  // `line`.
  bool SampleColorPair(int i, int j, std::vector<VQ::Render::ColorCorrespondence>& found,
                       std::string& line);
  // Seam masks wrapped by the centre shifts into zoomedImageMasks (forward), or back.
  void ShiftSeamMasks(bool forward);
  // One pair's seam: the cheapest path (stored, applied later) or the ordered cut (applied to
  // the shifted masks at once).
  bool FindPairSeamPath(int i, int j);
  bool FindPairSeamOrdered(int i, int j);
  // Cuts photo i's seam mask along its stored paths. True.
  bool ApplySeamPaths(int i);
  // Takes pixels from, or gives them to, photo i by its edited mask. True.
  bool ApplyEditedMask(int i);
  // Working pixel (x, y) belongs to photo i alone.
  void ForceSeamPixel(int i, int x, int y);
  // Every covered working pixel ends in exactly one seam mask. True.
  bool ResolveSeamLabels();

  // ---- Members with the sample type. ----
  std::vector<RenderImage<T>>* images = nullptr;
  Mask zoomedPanoMask;
  std::vector<Mask> zoomedSeamMasks;
  std::vector<Mask> featherMasks;
  std::vector<vigra::BasicImage<float>> featherDistances;
  std::vector<MaskImageRef<T>>* seamMasks = nullptr;
  std::vector<Mask> zoomedImageMasks;
  std::vector<Mask> zoomedLensMasks;
  std::vector<Mask> zoomedMaskCopiesA;
  std::vector<Mask> zoomedOverlapMasks;
  std::vector<RgbImage> zoomedImages;
  RgbImage zoomStripImage;
  Mask zoomStripMask;
  vigra::CachedFileImage<vigra::RGBValue<T>>* panoImage = nullptr;
  vigra::CachedFileImage<T>* panoAlpha = nullptr;

 private:
  void ReprojectMaskToView(int i, const std::vector<Mask>& source);
  void HandBackSeamMasks();
  bool GetZoomedMask(int i, const std::vector<Mask>& source, bool seam, Mask& out);
  // Settles one working pixel in the final pass of the seam stage.
  void ResolveSeamPixel(int x, int y, int weak, int trueNadir, std::vector<int>& coverers,
                        std::vector<int>& weakList);
  bool released_ = false;
  // Pairs of the ordered search that share a photo clear that photo's shifted mask one at a
  // time; its log lines are kept per first photo and written in pair order.
  std::unique_ptr<std::mutex[]> seamMaskLocks_;
  std::vector<std::string> seamLog_;
};

extern template class PanoDirector<vigra::UInt8>;
extern template class PanoDirector<vigra::UInt16>;
