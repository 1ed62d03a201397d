// ProjectPano's cube outputs.
//
// MakeCubeFaces: "pano type error" for any type but 1 (cube strip), then the size and depth
// checks, all before anything is set up; the strip is rendered, the logos pasted, and face k
// (the columns k F .. (k + 1) F - 1, F the height) written to path k as a rectangle of the
// cached strip. Faces written before a failure stay; nothing is reported after the render.
//
// MakeScene renders once and writes the single file and the tiles from that render; a type
// other than a sphere, a cylinder or a cube strip throws "pano type error" before it.
//
// MakeMultiResolution, with (s, e) the progress window at the start and x = (e - s) / 99:
// render within (s, s + 35x); a sphere or cylinder becomes a cube strip within
// (s + 35x, s + 45x) ("convert sphere to cubic error", "convert cylinder to cubic error"); a
// cube strip is taken as rendered; any other type throws "pano type error" after the render.
// Each pasted logo reports 2 more (47 and 49 after a conversion), then a cancel throws
// "Canceled"; the tiles fill (s + Fx, e), F the last percent reported; a tile run that fails
// throws "cubic to multi-resolution error". Tiles written before a failure stay.
#include <stdexcept>
#include <string>

#include <vigra/diff2d.hxx>
#include <wx/translation.h>

#include "render/records/render_records.h"
#include "scubicsphere/cylinder/cylinder2cubic.h"
#include "scubicsphere/multires/multires_tiled.h"
#include "scubicsphere/sphere2cubic.h"
#include "velquin/production/run/cache_file_init.h"
#include "velquin/production/export/pano_export.h"
#include "velquin/production/run/progress_adapters.h"
#include "velquin/production/export/project_pano.h"
#include "velquin/production/export/project_pano_steps.h"
#include "velquin/production/core/render_core.h"

namespace velquin {

namespace {

template <class T>
int32_t* CropEdgesOf(int32_t* edges) {
  return sizeof(T) == 1 ? edges : nullptr;  // the 16-bit render reports none
}

template <class T>
void WriteFaces(const std::vector<SourceImage>& images, const std::vector<ImageParam>& params,
                const std::vector<ShiftParam>& shifts, const std::vector<VeroDediOperation>& edits,
                const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                const PanoOutputSpec& spec, const OptimizerParams& optimizer,
                const wxArrayString& facePaths, const wxString& compression, float resolution,
                const wxImage& zenith, const wxImage& nadir, int zenithAngle, int nadirAngle,
                PanoCreatorProgressControl* progress) {
  RenderImage<T> pano = detail::EmptyPanorama<T>();
  double hfov = 0;
  int32_t cropEdges[2] = {0, 0};
  MakePanoImp(images, params, shifts, edits, gpus, comm, spec, optimizer, pano, &hfov,
              CropEdgesOf<T>(cropEdges), progress);
  detail::PasteLogos<T>(pano.image, spec.type, zenith, nadir, zenithAngle, nadirAngle, [] {});
  const int F = spec.height;
  PanoExportSettings settings;
  settings.compression = compression.utf8_string();
  settings.resolution = resolution;
  for (int i = 0; i < 6; ++i) {
    settings.path = facePaths[i].utf8_string();
    ExportPanoramaRegion(pano.image, vigra::Rect2D(i * F, 0, (i + 1) * F, F), settings);
  }
}

// The percent window of a step of the multi-resolution output, restored when it ends.
class StepWindow {
 public:
  StepWindow(PanoCreatorProgressControl* control, int s, int e, int from, int to)
      : control_(control), s_(s), e_(e) {
    if (control_) control_->SetRange(from, to);
  }
  ~StepWindow() {
    if (control_) control_->SetRange(s_, e_);
  }
  StepWindow(const StepWindow&) = delete;
  StepWindow& operator=(const StepWindow&) = delete;

 private:
  PanoCreatorProgressControl* control_;
  int s_, e_;
};

// The cube strip the tiles of a rendered sphere or cylinder are cut from, within the window's
// 35 .. 45 %; any other type throws "pano type error".
template <class T>
vigra::CachedFileImage<vigra::RGBValue<T>> ConvertToCubeStrip(
    vigra::CachedFileImage<vigra::RGBValue<T>>& pano, int type, double hfov,
    PanoCreatorProgressControl* progress, int s, int e) {
  using Rgb = vigra::RGBValue<T>;
  const double x = (e - s) / 99.0;
  if (type != 0 && type != 2) throw std::runtime_error(wxTRANSLATE("pano type error"));
  const StepWindow window(progress, s, e, int(x * 35 + s), int(x * 45 + s));
  IProgressListenerImp listener(progress);
  vigra::CachedFileImage<Rgb> strip(1, 1, Rgb(0, 0, 0));
  if (type == 0) {
    SphereToCubic<Rgb> cube;
    cube.source = &pano;
    cube.destination = &strip;
    cube.listener = &listener;
    cube.angle = CylinderToCubicGeometry::FovRadians(hfov);
    cube.face = 6;
    cube.faceSize = 0;
    if (!cube.Run()) throw std::runtime_error(wxTRANSLATE("convert sphere to cubic error"));
  } else {
    CylinderToCubic<Rgb> cube(pano, strip, &listener, hfov);
    cube.faceSize = 0;
    if (!cube.Run()) throw std::runtime_error(wxTRANSLATE("convert cylinder to cubic error"));
  }
  return strip;
}

// The logos on the cube strip, 2 more percent each, then the tiles within (F, e).
template <class T>
void TileCubeStrip(vigra::CachedFileImage<vigra::RGBValue<T>>& strip, bool pasteLogos, int F,
                   const std::string& folder, const std::string& compression,
                   const wxImage& zenith, const wxImage& nadir, int zenithAngle, int nadirAngle,
                   PanoCreatorProgressControl* progress, int s, int e) {
  using Rgb = vigra::RGBValue<T>;
  const double x = (e - s) / 99.0;
  if (pasteLogos) {
    detail::PasteLogos<T>(strip, 1, zenith, nadir, zenithAngle, nadirAngle, [&] {
      F += 2;
      if (!progress) return;
      progress->SetPercent(F);
      if (progress->IsCancelled()) throw std::runtime_error(wxTRANSLATE("Canceled"));
    });
  }
  const StepWindow window(progress, s, e, int(x * F + s), e);
  IProgressListenerImp listener(progress);
  Cubic2MultiResTiled<Rgb> tiler(strip, folder, compression, &listener);
  if (!tiler.Run()) throw std::runtime_error(wxTRANSLATE("cubic to multi-resolution error"));
}

// The render that tiles and scenes start from, within the first 35 % of the window; `hfov`
// gets the panorama's horizontal field of view.
template <class T>
RenderImage<T> RenderForTiles(const std::vector<SourceImage>& images,
                              const std::vector<ImageParam>& params,
                              const std::vector<ShiftParam>& shifts,
                              const std::vector<VeroDediOperation>& edits,
                              const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                              const PanoOutputSpec& spec, const OptimizerParams& optimizer,
                              PanoCreatorProgressControl* progress, int s, int e, double& hfov) {
  RenderImage<T> pano = detail::EmptyPanorama<T>();
  int32_t cropEdges[2] = {0, 0};
  const StepWindow window(progress, s, e, s, int((e - s) / 99.0 * 35 + s));
  MakePanoImp(images, params, shifts, edits, gpus, comm, spec, optimizer, pano, &hfov,
              CropEdgesOf<T>(cropEdges), progress);
  return pano;
}

template <class T>
void WriteTiles(const std::vector<SourceImage>& images, const std::vector<ImageParam>& params,
                const std::vector<ShiftParam>& shifts, const std::vector<VeroDediOperation>& edits,
                const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                const PanoOutputSpec& spec, const OptimizerParams& optimizer,
                const std::string& folder, const std::string& compression, const wxImage& zenith,
                const wxImage& nadir, int zenithAngle, int nadirAngle,
                PanoCreatorProgressControl* progress, int s, int e) {
  double hfov = 0;
  RenderImage<T> pano = RenderForTiles<T>(images, params, shifts, edits, gpus, comm, spec,
                                          optimizer, progress, s, e, hfov);
  int F = 35;
  if (spec.type != 1) {
    pano.image = ConvertToCubeStrip<T>(pano.image, spec.type, hfov, progress, s, e);
    pano.alpha = vigra::CachedFileImage<T>(1, 1, T(0));  // the sphere's; the tiles take none
    F = 45;
  }
  TileCubeStrip<T>(pano.image, true, F, folder, compression, zenith, nadir, zenithAngle,
                   nadirAngle, progress, s, e);
}

// One render, then the tiles' cube strip from the clean panorama, the file from the panorama
// with its logos, and the tiles.
template <class T>
void WriteScene(const std::vector<SourceImage>& images, const std::vector<ImageParam>& params,
                const std::vector<ShiftParam>& shifts, const std::vector<VeroDediOperation>& edits,
                const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                const PanoOutputSpec& spec, const OptimizerParams& optimizer,
                const PanoExportSettings& file, const std::string& folder,
                const std::string& compression, const wxImage& zenith, const wxImage& nadir,
                int zenithAngle, int nadirAngle, PanoCreatorProgressControl* progress, int s,
                int e) {
  double hfov = 0;
  RenderImage<T> pano = RenderForTiles<T>(images, params, shifts, edits, gpus, comm, spec,
                                          optimizer, progress, s, e, hfov);
  if (spec.type == 1) {
    // The cube strip is the panorama: its logos serve both.
    detail::PasteLogos<T>(pano.image, 1, zenith, nadir, zenithAngle, nadirAngle, [] {});
    ExportPanorama(pano.image, nullptr, file);
    TileCubeStrip<T>(pano.image, false, 35, folder, compression, zenith, nadir, zenithAngle,
                     nadirAngle, progress, s, e);
    return;
  }
  vigra::CachedFileImage<vigra::RGBValue<T>> strip =
      ConvertToCubeStrip<T>(pano.image, spec.type, hfov, progress, s, e);
  detail::PasteLogos<T>(pano.image, spec.type, zenith, nadir, zenithAngle, nadirAngle, [] {});
  ExportPanorama(pano.image, nullptr, file);
  pano = detail::EmptyPanorama<T>();
  TileCubeStrip<T>(strip, true, 45, folder, compression, zenith, nadir, zenithAngle, nadirAngle,
                   progress, s, e);
}

}  // namespace

void ProjectPano::MakeCubeFaces(const std::vector<SourceImage>& images,
                                const std::vector<ImageParam>& params,
                                const std::vector<ShiftParam>& shifts,
                                const std::vector<VeroDediOperation>& edits,
                                const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                                const PanoOutputSpec& spec, const OptimizerParams& optimizer,
                                const wxArrayString& facePaths, const wxString& compression,
                                int bitDepth, float resolution, const wxImage& zenithLogo,
                                const wxImage& nadirLogo, int zenithAngle, int nadirAngle,
                                PanoCreatorProgressControl* progress) {
  if (spec.type != 1) throw std::runtime_error(wxTRANSLATE("pano type error"));
  detail::CheckPanoSize(spec);
  detail::CheckBitDepth(bitDepth);
  if (facePaths.size() != 6) throw std::runtime_error(wxTRANSLATE("six face paths are needed"));
  const CacheFileInit pool;
  if (bitDepth == 8)
    WriteFaces<vigra::UInt8>(images, params, shifts, edits, gpus, comm, spec, optimizer,
                             facePaths, compression, resolution, zenithLogo, nadirLogo,
                             zenithAngle, nadirAngle, progress);
  else
    WriteFaces<vigra::UInt16>(images, params, shifts, edits, gpus, comm, spec, optimizer,
                              facePaths, compression, resolution, zenithLogo, nadirLogo,
                              zenithAngle, nadirAngle, progress);
}

void ProjectPano::MakeMultiResolution(const std::vector<SourceImage>& images,
                                      const std::vector<ImageParam>& params,
                                      const std::vector<ShiftParam>& shifts,
                                      const std::vector<VeroDediOperation>& edits,
                                      const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                                      const PanoOutputSpec& spec,
                                      const OptimizerParams& optimizer,
                                      const wxString& tileFolder, const wxString& compression,
                                      int bitDepth, const wxImage& zenithLogo,
                                      const wxImage& nadirLogo, int zenithAngle,
                                      int nadirAngle, PanoCreatorProgressControl* progress) {
  detail::CheckPanoSize(spec);
  detail::CheckBitDepth(bitDepth);
  int s = 0, e = 100;
  if (progress) progress->GetRange(&s, &e);
  const CacheFileInit pool;
  const std::string folder = tileFolder.utf8_string();
  const std::string quality = compression.utf8_string();
  if (bitDepth == 8)
    WriteTiles<vigra::UInt8>(images, params, shifts, edits, gpus, comm, spec, optimizer, folder,
                             quality, zenithLogo, nadirLogo, zenithAngle, nadirAngle, progress, s,
                             e);
  else
    WriteTiles<vigra::UInt16>(images, params, shifts, edits, gpus, comm, spec, optimizer, folder,
                              quality, zenithLogo, nadirLogo, zenithAngle, nadirAngle, progress,
                              s, e);
}

void ProjectPano::MakeScene(const std::vector<SourceImage>& images,
                            const std::vector<ImageParam>& params,
                            const std::vector<ShiftParam>& shifts,
                            const std::vector<VeroDediOperation>& edits,
                            const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                            const PanoOutputSpec& spec, const OptimizerParams& optimizer,
                            const wxString& path, const wxString& tileFolder,
                            const wxString& compression, int bitDepth, float resolution,
                            const wxImage& zenithLogo, const wxImage& nadirLogo, int zenithAngle,
                            int nadirAngle, PanoCreatorProgressControl* progress) {
  detail::CheckPanoSize(spec);
  detail::CheckBitDepth(bitDepth);
  if (spec.type != 0 && spec.type != 1 && spec.type != 2)
    throw std::runtime_error(wxTRANSLATE("pano type error"));
  int s = 0, e = 100;
  if (progress) progress->GetRange(&s, &e);
  const CacheFileInit pool;
  PanoExportSettings file;
  file.path = path.utf8_string();
  file.compression = compression.utf8_string();
  file.resolution = resolution;
  const std::string folder = tileFolder.utf8_string();
  const std::string quality = compression.utf8_string();
  if (bitDepth == 8)
    WriteScene<vigra::UInt8>(images, params, shifts, edits, gpus, comm, spec, optimizer, file,
                             folder, quality, zenithLogo, nadirLogo, zenithAngle, nadirAngle,
                             progress, s, e);
  else
    WriteScene<vigra::UInt16>(images, params, shifts, edits, gpus, comm, spec, optimizer, file,
                              folder, quality, zenithLogo, nadirLogo, zenithAngle, nadirAngle,
                              progress, s, e);
}

}  // namespace velquin
