#pragma once
// Render jobs built by the director tests: synthetic photos with known cameras around the
// horizon, a recording progress listener, and a memory figure the planner reads.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "panocoordstrans/panocoordstrans.h"
#include "platform/memory.h"
#include "render/director/pano_director.h"
#include "render/pixels/render_pixels.h"
#include "support/temp_dir.h"

namespace VQ::Test {

// Records every report; cancels from the report `cancelAt` on (or from the start).
class RecordingListener : public zedadudazev::PanoRender::PanoRenderProgressListener {
 public:
  explicit RecordingListener(int cancelAt = -2) : cancelAt_(cancelAt) {
    reports.reserve(64);  // no allocation while a test counts them
    cancelled_ = cancelAt == -1;
  }
  void OnProgress(int percent) override {
    reports.push_back(percent);
    if (percent == cancelAt_) cancelled_ = true;
  }
  bool IsCancelled() override {
    ++queries;
    return cancelled_;
  }
  std::vector<int> reports;
  int queries = 0;

 private:
  int cancelAt_;
  bool cancelled_ = false;
};

// Installs a memory status for the planner for the lifetime of the object.
class MemoryFigures {
 public:
  explicit MemoryFigures(uint64_t availBytes, uint64_t totalBytes = 64ull << 30) {
    VQ::Platform::MemoryStatus s;
    s.totalPhysical = s.totalVirtual = totalBytes;
    s.availPhysical = s.availVirtual = availBytes;
    VQ::Platform::SetMemoryStatusOverride(s);
  }
  ~MemoryFigures() { VQ::Platform::SetMemoryStatusOverride(std::nullopt); }
  MemoryFigures(const MemoryFigures&) = delete;
  MemoryFigures& operator=(const MemoryFigures&) = delete;
};

// A rectilinear photo of w x h pixels looking at (yaw, pitch).
inline ImageRenderParams RectilinearPhoto(double yaw, double pitch, double hfov = 100,
                                          int w = 400, int h = 300) {
  ImageRenderParams r;
  r.Yaw = yaw;
  r.Pitch = pitch;
  r.Hfov = hfov;
  r.Src_Type = 3;
  r.Width = w;
  r.Height = h;
  r.Center_X = w * 0.5 - 0.5;
  r.Center_Y = h * 0.5 - 0.5;
  r.Radius = 0.5 * std::sqrt(double(w) * w + double(h) * h);
  return r;
}

// Everything a director points at, owned by the test. The photos are flat grey at the size
// their records give, which is all the working-scale stages need of them here.
template <class T>
struct RenderJob {
  explicit RenderJob(int photos, int width = 2000, int height = 1000) {
    for (int i = 0; i < photos; ++i) {
      params.push_back(RectilinearPhoto(360.0 * i / photos - 180.0 + 180.0 / photos, 0.0));
      RenderImage<T> photo;
      const T grey = T(VQ::Render::FullValue<T>() / 2);
      photo.image.Resize(params.back().Width, params.back().Height,
                         vigra::RGBValue<T>(grey, grey, grey));
      photo.alpha.Resize(params.back().Width, params.back().Height, T(0));
      // The first pixel read registers this thread with the image store for good; let that
      // happen here rather than inside a stage whose allocations a test counts.
      (void)photo.alpha.PixelRef(0, 0);
      images.push_back(std::move(photo));
    }
    output.width = width;
    output.height = height;
    output.cropRight = width;
    output.cropBottom = height;
    output.hfov = 360;
    output.seamMode = 0;
    output.workFolder = folder.path() + "/";
  }

  // Seam masks of w x h, photo i's holding the value i + 1.
  void GiveMasks(int count, int w, int h) {
    masks.clear();
    for (int i = 0; i < count; ++i) masks.emplace_back(w, h, T(i + 1));
    useMasks = true;
  }

  std::vector<MaskImageRef<T>>* Masks() { return useMasks ? &masks : nullptr; }
  std::vector<ViewTransform>* Views() { return useViews ? &views : nullptr; }

  TempDir folder;
  std::vector<RenderImage<T>> images;
  std::vector<ImageRenderParams> params;
  RenderImage<T> pano;
  PanoOutputParams output;
  std::vector<MaskImageRef<T>> masks;
  std::vector<ViewTransform> views;
  bool useMasks = false;
  bool useViews = false;
};

template <class T, class Director = PanoDirector<T>>
Director MakeDirector(RenderJob<T>& job,
                      zedadudazev::PanoRender::PanoRenderProgressListener* listener = nullptr,
                      GpuDeviceInfo* gpu = nullptr, int forcedMode = -1) {
  return Director(&job.images, &job.params, &job.pano, &job.output, listener, gpu, forcedMode,
                  job.Masks(), job.Views());
}

// Calls f(u, v, lon, lat) for every pixel (u, v) of the photo of `record`, with the direction
// in degrees the camera model maps it to: how the tests render a photo of a synthetic scene.
template <class F>
void ForEachPhotoDirection(const ImageRenderParams& record, F&& f) {
  ImageParams photo;
  FillImageTransform(photo, record);
  ImageParams sphere;
  sphere.type = VQ::Camera::kEquirectangular;
  sphere.SetHfov(360.0);
  const uint32_t gw = 3600, gh = 1800;
  sphere.SetSize(gw, gh);
  ProjParams toPano;
  sphere.InitProjParams(photo, toPano, 1);
  for (int v = 0; v < record.Height; ++v)
    for (int u = 0; u < record.Width; ++u) {
      double X = 0, Y = 0;
      toPano.ImageToPano(u - photo.circle_cx, v - photo.circle_cy, X, Y);
      f(u, v, X / gw * 360.0, -Y / gh * 180.0);
    }
}

}  // namespace VQ::Test
