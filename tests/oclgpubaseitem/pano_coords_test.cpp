// The device's single-precision panorama-to-photo mapping against the camera model's double
// precision one, for every panorama projection and lens the kernels know, with rotation, yaw,
// radial polynomial and shift all in play.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "kernel_test_support.h"
#include "render/records/render_params.h"
#include "render/records/render_records.h"
#include "tests/panocoordstrans/camera_fixtures.h"

namespace {

using VQ::Test::Ocl::FragmentText;
using VQ::Test::Ocl::KernelTest;

// Runs the mapping kernel on a grid of panorama points and bounds its distance from the
// double-precision model. The test builds a panorama and a photo, lets InitProjParams derive the
// projection, and converts that to the record the kernel reads. PanoToImage picks the grid points
// the photo covers and gives the expected positions. Map uploads record and points, runs the
// kernel and returns its answers in input order, so the two lists are compared index by index.
struct Point {
  // Two packed floats, matching the float2 elements through which the kernel reads and writes
  // these buffers.
  float x, y;
};

class MapKernel : public KernelWrapper {
 public:
  // The name given here has to match the __kernel function in the source text that Map assembles.
  MapKernel(OCLGPUEnv* env, const unsigned char* binary, std::size_t size)
      : KernelWrapper(env, 1, 8, binary, size, "MapPoints", "MapPoints") {}
};

struct PanoCase {
  int type;  // 4 equirectangular, 5 cylindrical, 6 stereographic
  int w, h;
  double hfov;
};

class PanoCoordsOnDevice : public KernelTest {
 protected:
  // The photo points of `points` (relative to the panorama centre) through the record.
  std::vector<Point> Map(const GpuProjParams& record, const std::vector<Point>& points) {
    // The source does not depend on the arguments, so one program serves the twelve panorama and
    // lens pairs of the test.
    if (!program_) {
      const std::string text =
          FragmentText("shared/records.cl") + FragmentText("shared/pano_coords.cl") + R"CL(
__kernel void MapPoints(__constant GPUProjectParams* p, __global const float2* in,
                        __global float2* out, const int n) {
  const int i = get_global_id(0);
  if (i >= n) return;
  float x, y;
  PanoCoords2ImgCoordsRecord(p, in[i].x, in[i].y, &x, &y);
  out[i] = (float2)(x, y);
}
)CL";
      program_ = FromText(text, "VQTEST_PANOCOORDS.kernel");
    }
    MapKernel k(env_.get(), program_->binary(), program_->size());
    Built(k);
    auto rec = Upload(std::vector<GpuProjParams>{record});
    auto in = Upload(points);
    auto out = Zeros<Point>(points.size());
    cl_mem r = rec.get(), i = in.get(), o = out.get();
    const cl_int n = static_cast<cl_int>(points.size());
    const auto& cl = VQ::Ocl::Cl();
    // Failures are recorded with EXPECT because ASSERT needs a function that returns void.
    EXPECT_EQ(cl.SetKernelArg(k.kernel(), 0, sizeof r, &r), CL_SUCCESS);
    EXPECT_EQ(cl.SetKernelArg(k.kernel(), 1, sizeof i, &i), CL_SUCCESS);
    EXPECT_EQ(cl.SetKernelArg(k.kernel(), 2, sizeof o, &o), CL_SUCCESS);
    EXPECT_EQ(cl.SetKernelArg(k.kernel(), 3, sizeof n, &n), CL_SUCCESS);
    const size_t items = points.size();
    EXPECT_EQ(cl.EnqueueNDRangeKernel(env_->GetCommandQueue(0), k.kernel(), 1, nullptr, &items,
                                      nullptr, 0, nullptr, nullptr),
              CL_SUCCESS);
    Finish();
    return Download<Point>(out.get(), points.size());
  }

 private:
  std::unique_ptr<VQ::Test::Ocl::Program> program_;
};

TEST_F(PanoCoordsOnDevice, MatchesTheCameraModelWithinATwentiethOfAPixel) {
  const PanoCase panos[] = {{4, 1200, 600, 360.0}, {5, 1200, 500, 360.0}, {6, 900, 900, 300.0}};
  for (const PanoCase& pc : panos) {
    for (int lens = 0; lens <= 3; ++lens) {
      SCOPED_TRACE(testing::Message() << "pano_type " << pc.type << " img_type " << lens);
      const ImageParams pano = VQ::Test::MakePano(pc.type, pc.w, pc.h, pc.hfov);
      const int pw = 640, ph = 480;
      ImageParams photo =
          VQ::Test::MakePhoto(lens, pw, ph, lens == 3 ? 75.0 : 160.0, 25.0, -12.0, 4.0);
      VQ::Test::SetAbc(photo, 0.01, -0.03, 0.02);
      photo.SetShift(6.5, -3.25);
      ProjParams proj;
      ASSERT_TRUE(pano.InitProjParams(photo, proj, 0));
      GpuProjParams record{};
      ASSERT_TRUE(ConvertTransformToGpuParams(proj, record));
      // Makes sure the record selects the projection and lens named in the trace; otherwise a pair
      // could pass on another pair's branch.
      ASSERT_EQ(record.panoType, pc.type);
      ASSERT_EQ(record.imageType, lens);

      // A grid over the whole canvas; compared where the photo sees the point.
      std::vector<Point> points;
      std::vector<Point> want;
      for (int gy = 0; gy < 80; ++gy)
        for (int gx = 0; gx < 120; ++gx) {
          // The uneven offsets keep samples off the centre lines: at width 1200 the step is 10, so
          // x runs -596.3, -586.3 and so on, and does not hit 0.
          const double x = (gx + 0.37) * pc.w / 120.0 - pc.w * 0.5;
          const double y = (gy + 0.61) * pc.h / 80.0 - pc.h * 0.5;
          double u = 0, v = 0;
          if (!proj.PanoToImage(x, y, u, v, true)) continue;
          // Photo points are relative to the photo centre, so 640 x 480 keeps u within 320 and v
          // within 240 either way.
          if (std::fabs(u) > pw * 0.5 || std::fabs(v) > ph * 0.5) continue;
          points.push_back({float(x), float(y)});
          want.push_back({float(u), float(v)});
        }
      // With no points the worst error would stay 0 and the comparison would pass without testing
      // anything.
      ASSERT_GE(points.size(), 40u) << "the photo covers too little of the grid";
      const std::vector<Point> got = Map(record, points);
      double worst = 0;
      for (size_t k = 0; k < points.size(); ++k)
        worst = std::max({worst, std::fabs(double(got[k].x) - want[k].x),
                          std::fabs(double(got[k].y) - want[k].y)});
      // The bound holds for x and y separately, not for the distance between the points.
      EXPECT_LT(worst, 0.05) << points.size() << " points";
    }
  }
}

}  // namespace
