/*
 * Produces a panorama file from photos and their parameters in one call. Both entry points check
 * the request, set up the cache pool, gather the export settings and pick the sample type from the
 * bit depth. The shared template then renders into a fresh image, pastes any logos and exports the
 * result, in that order, since each step works on the image the previous one left. The entry
 * points differ in logos, in alpha and in which results reach the caller.
 */
#include "velquin/production/project_pano.h"

#include <stdexcept>

#include <wx/log.h>

#include "render/records/render_records.h"
#include "velquin/production/cache_file_init.h"
#include "velquin/production/logo_overlay.h"
#include "velquin/production/pano_export.h"
#include "velquin/production/render_core.h"

namespace velquin {

namespace {

// A message-level record under the operation's own name.
void LogStep(const char* operation, const char* text) {
  // The text is passed as an argument to "%s", so a percent sign in it is not read as a format.
  wxLogger(wxLOG_Message, __FILE__, __LINE__, operation, wxLOG_COMPONENT).Log("%s", text);
}

// Runs before anything is created, so a refused request leaves no output behind. A side of 20
// passes and 19 throws; the height tested is the requested one, even for type 2, where
// BuildPanoRenderConfig computes its own.
void CheckRequest(const PanoOutputSpec& spec, int bitDepth) {
  if (spec.width < 20 || spec.height < 20)
    throw std::runtime_error("each side of the panorama must be greater than (or equal to) 20");
  // Tested apart from the other depths only to give 32 its own message.
  if (bitDepth == 32) throw std::runtime_error("32 bit is not support now");
  if (bitDepth != 8 && bitDepth != 16) throw std::runtime_error("bit error");
}

PanoExportSettings ExportSettings(const wxString& path, const wxString& compression,
                                  float resolution) {
  PanoExportSettings s;
  s.path = path.utf8_string();
  s.compression = compression.utf8_string();
  s.resolution = resolution;
  return s;
}

template <class T>
RenderImage<T> EmptyPanorama() {
  // The choice must be made at compile time: the two calls return different image types, and the
  // branch not taken is discarded for this T.
  if constexpr (sizeof(T) == 1)
    return CreateCFImageWithAlpha8();
  else
    return CreateCFImageWithAlpha16();
}

template <class T>
void PasteLogos(RenderImage<T>& pano, int mode, const wxImage& zenith, const wxImage& nadir,
                int zenithAngle, int nadirAngle) {
  // One buffer serves both poles, because LogoFromWxImage resizes and refills it for each picture.
  RenderImage<T> logo = EmptyPanorama<T>();
  // An invalid picture means no logo at this pole; without the test LogoFromWxImage would throw.
  // Only pano.image is passed on, so the panorama's alpha stays as rendered.
  if (zenith.IsOk()) {
    LogoFromWxImage(zenith, logo);
    PasteLogo(logo, zenithAngle, true, mode, pano.image);
  }
  if (nadir.IsOk()) {
    LogoFromWxImage(nadir, logo);
    PasteLogo(logo, nadirAngle, false, mode, pano.image);
  }
}

template <class T>
void MakeAndExport(const char* operation, bool withAlpha, const std::vector<SourceImage>& images,
                   const std::vector<ImageParam>& params, const std::vector<ShiftParam>& shifts,
                   const std::vector<VeroDediOperation>& edits,
                   const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                   const PanoOutputSpec& spec, const OptimizerParams& optimizer,
                   const PanoExportSettings& settings, double* hfov, int32_t* cropEdges,
                   const wxImage* zenith, const wxImage* nadir, int zenithAngle, int nadirAngle,
                   PanoCreatorProgressControl* progress, int forcedMode) {
  RenderImage<T> pano = EmptyPanorama<T>();
  // Must come before the logos and the export, which both read the pixels it leaves in pano.
  MakePanoImp(images, params, shifts, edits, gpus, comm, spec, optimizer, pano, hfov, cropEdges,
              progress, forcedMode);
  // Both pointers are needed, and the alpha entry point passes null for both. spec.type serves as
  // the logo mode, so type 2 gets no logo: PasteLogo acts only on modes 0 and 1.
  if (zenith && nadir) PasteLogos(pano, spec.type, *zenith, *nadir, zenithAngle, nadirAngle);
  LogStep(operation, "time test: export pano begin");
  ExportPanorama(pano.image, withAlpha ? &pano.alpha : nullptr, settings);
  LogStep(operation, "time test: export pano end");
}

}  // namespace

void ProjectPano::MakePano(const std::vector<SourceImage>& images,
                           const std::vector<ImageParam>& params,
                           const std::vector<ShiftParam>& shifts,
                           const std::vector<VeroDediOperation>& edits,
                           const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                           const PanoOutputSpec& spec, const OptimizerParams& optimizer,
                           const wxString& path, const wxString& compression, int bitDepth,
                           float resolution, double* hfov, int32_t* cropEdges,
                           const wxImage& zenithLogo, const wxImage& nadirLogo, int zenithAngle,
                           int nadirAngle, PanoCreatorProgressControl* progress, int forcedMode) {
  static const char* const kName = "velquin::ProjectPano::MakePano";
  CheckRequest(spec, bitDepth);
  // Declared ahead of the render so that it outlives the cached images, which are local to
  // MakeAndExport and gone when that returns.
  const CacheFileInit pool;
  const PanoExportSettings settings = ExportSettings(path, compression, resolution);
  // CheckRequest has left only 8 and 16, so the other branch is 16 bits. Only the 8-bit call hands
  // on cropEdges; the 16-bit one passes null, and the caller's array is not written there.
  if (bitDepth == 8)
    MakeAndExport<vigra::UInt8>(kName, false, images, params, shifts, edits, gpus, comm, spec,
                                optimizer, settings, hfov, cropEdges, &zenithLogo, &nadirLogo,
                                zenithAngle, nadirAngle, progress, forcedMode);
  else
    MakeAndExport<vigra::UInt16>(kName, false, images, params, shifts, edits, gpus, comm, spec,
                                 optimizer, settings, hfov, nullptr, &zenithLogo, &nadirLogo,
                                 zenithAngle, nadirAngle, progress, forcedMode);
}

void ProjectPano::MakePanoWithAlpha(const std::vector<SourceImage>& images,
                                    const std::vector<ImageParam>& params,
                                    const std::vector<ShiftParam>& shifts,
                                    const std::vector<VeroDediOperation>& edits,
                                    const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                                    const PanoOutputSpec& spec, const OptimizerParams& optimizer,
                                    const wxString& path, const wxString& compression,
                                    int bitDepth, float resolution,
                                    PanoCreatorProgressControl* progress, int forcedMode) {
  static const char* const kName = "velquin::ProjectPano::MakePanoWithAlpha";
  CheckRequest(spec, bitDepth);
  const CacheFileInit pool;
  const PanoExportSettings settings = ExportSettings(path, compression, resolution);
  // Local receivers for results this signature does not offer; they are dropped on return.
  double hfov = 0;
  int32_t cropEdges[2] = {0, 0};
  if (bitDepth == 8)
    MakeAndExport<vigra::UInt8>(kName, true, images, params, shifts, edits, gpus, comm, spec,
                                optimizer, settings, &hfov, cropEdges, nullptr, nullptr, 0, 0,
                                progress, forcedMode);
  else
    MakeAndExport<vigra::UInt16>(kName, true, images, params, shifts, edits, gpus, comm, spec,
                                 optimizer, settings, &hfov, nullptr, nullptr, nullptr, 0, 0,
                                 progress, forcedMode);
}

}  // namespace velquin
