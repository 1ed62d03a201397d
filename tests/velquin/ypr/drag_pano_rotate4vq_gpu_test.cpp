// The drag rotation on the first OpenCL device (PoCL's CPU device), the preview's default
// wherever a device is listed: the same pictures as on the CPU, within one step.
#include <gtest/gtest.h>

#include <vector>

#include "ocl_test_support.h"
#include "rotation_fixtures.h"
#include "velquin/ypr/drag_pano_rotate4vq.h"
#include "velquin/yprrotator/pano_rotator.h"

namespace {

using bn_panostitch::common_gui::GLTextureImage;
using VQ::Test::Rgba;

TEST(DragRotationOnTheDevice, ShowsWhatTheCpuShows) {
  GpuDeviceInfo device;
  VQ_REQUIRE_DEVICE(device);
  const int w = 256, h = 128;
  Rgba pixels = VQ::Test::NoisePanorama(w, h, 71);
  GLTextureImage source;
  source.width = w;
  source.height = h;
  source.data = pixels.data();
  vq::DragPanoRotate4VQ onDevice({device});
  vq::DragPanoRotate4VQ onCpu({});
  GLTextureImage a, b;
  bool okDevice = false, okCpu = false;
  const std::string out = VQ::Test::CaptureStdout([&] {
    onDevice.SetImage(source);
    onCpu.SetImage(source);
    okDevice = onDevice.RotateByPoint({40, 70}, {150, 40}, a);
    okCpu = onCpu.RotateByPoint({40, 70}, {150, 40}, b);
  });
  ASSERT_TRUE(okDevice) << out;
  ASSERT_TRUE(okCpu);
  const auto* gpu = dynamic_cast<const vq::GPUPanoRotator*>(onDevice.rotator());
  ASSERT_NE(gpu, nullptr) << "the first device of the list";
  EXPECT_FALSE(gpu->OnCpu()) << out;
  std::string where;
  EXPECT_LE(VQ::Test::MaxChannelDifference(Rgba(a.data, a.data + a.BufferSize()),
                                           Rgba(b.data, b.data + b.BufferSize()), w, h, true,
                                           &where),
            1)
      << where;
}

}  // namespace
