// The OpenCL preview rotator on PoCL's CPU device: agreement with the CPU rule, the kernel
// binary cache (written once, reused, rebuilt when damaged) and the turn to the CPU when the
// device fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "ocl_test_support.h"
#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/kernels/kernel_programs.h"
#include "oclgpubaseitem/ocl_program_source.h"
#include "rotation_fixtures.h"
#include "support/temp_dir.h"
#include "velquin/yprrotator/gpu_pano_rotator.h"
#include "velquin/yprrotator/pano_rotator.h"

namespace {

using bn_panostitch::common_gui::GLTextureImage;
using VQ::Test::CaptureStdout;
using VQ::Test::Matrix9;
using VQ::Test::Rgba;

struct Rotated {
  Rgba pixels;
  bool ok = false;
  bool onCpu = false;
  std::string out;  // standard output of creation and rotation
};

// Creates a rotator for the device (or the CPU without one), rotates once and destroys it.
Rotated RotateOnce(const GpuDeviceInfo* device, const Rgba& source, int w, int h,
                   const Matrix9& r) {
  Rotated result;
  // The output starts as a copy of the source, so a rotation that writes nothing can be recognised
  // by unchanged pixels.
  result.pixels = source;
  result.out = CaptureStdout([&] {
    auto rotator = vq::CreatePanoRotator(device, w, h);
    // The order matters, as Rotate() works on the source and matrix set before it. The first call
    // that fails skips the rest and leaves ok false.
    result.ok = rotator->SetSource(source.data(), w, h) && rotator->SetRotation(r.data()) &&
                rotator->Rotate(result.pixels.data());
    // Only a GPUPanoRotator can report its fallback. For another kind of rotator onCpu stays
    // false, even when the CPU did the work. The rotator dies at the end of this lambda, so what
    // it prints on destruction is captured too.
    if (auto* gpu = dynamic_cast<vq::GPUPanoRotator*>(rotator.get())) result.onCpu = gpu->OnCpu();
  });
  return result;
}

class GpuRotation : public VQ::Test::Ocl::DeviceTest {};

TEST_F(GpuRotation, AgreesWithTheCpuWithinOneStep) {
  const int w = 256, h = 128;
  // Neighbouring noise pixels are unrelated, so a sample taken from a wrong place gives a large
  // difference, far over the one step allowed.
  const Rgba source = VQ::Test::NoisePanorama(w, h, 41);
  for (const Matrix9& r : {VQ::Test::YawPitchRoll(63.1, -27.4, 118.9),
                           VQ::Test::YawPitchRoll(-151.0, 71.3, 12.2), VQ::Test::Identity()}) {
    const Rotated gpu = RotateOnce(&device_, source, w, h, r);
    ASSERT_TRUE(gpu.ok) << gpu.out;
    ASSERT_FALSE(gpu.onCpu) << gpu.out;
    const Rotated cpu = RotateOnce(nullptr, source, w, h, r);
    std::string where;
    // The device's trigonometry differs from the C library's in the last bits.
    EXPECT_LE(VQ::Test::MaxChannelDifference(gpu.pixels, cpu.pixels, w, h, false, &where), 1)
        << where;
    // Alpha is every fourth byte from index 3. The output buffer began as a copy of the source, so
    // this holds whether the rotator writes alpha or leaves it alone.
    for (std::size_t k = 3; k < source.size(); k += 4)
      ASSERT_EQ(gpu.pixels[k], source[k]) << "alpha is the source's at " << k / 4;
  }
}

TEST_F(GpuRotation, RefusesWhatIsNotTwiceAsWideAsHigh) {
  const Rgba source = VQ::Test::NoisePanorama(100, 100, 42);
  const Rotated gpu = RotateOnce(&device_, source, 100, 100, VQ::Test::Identity());
  EXPECT_FALSE(gpu.ok);
  EXPECT_EQ(gpu.pixels, source) << "nothing written";
}

TEST_F(GpuRotation, TheEditStepMatchesTheCpuOne) {
  const int w = 256, h = 128;
  const Rgba pixels = VQ::Test::SmoothPanorama(w, h);
  GLTextureImage source;
  source.width = w;
  source.height = h;
  // The record only borrows the vector's memory, so it must not be released. Format and type keep
  // their defaults, RGBA and unsigned byte, which match the panorama.
  source.data = const_cast<std::uint8_t*>(pixels.data());
  const Matrix9 m = VQ::Test::YawPitchRoll(20, 30, 40);
  // Both results start empty and get their buffers from RotatePic, so the test releases them at
  // its end.
  GLTextureImage onGpu, onCpu;
  CaptureStdout([&] {
    auto gpu = vq::CreatePanoRotator(&device_, w, h);
    auto cpu = vq::CreatePanoRotator(nullptr, w, h);
    EXPECT_TRUE(vq::PanoRotatorWrapper::RotatePic(gpu.get(), source, m.data(), onGpu));
    EXPECT_TRUE(vq::PanoRotatorWrapper::RotatePic(cpu.get(), source, m.data(), onCpu));
  });
  ASSERT_TRUE(onGpu.IsValid());
  ASSERT_TRUE(onCpu.IsValid());
  EXPECT_LE(VQ::Test::MaxChannelDifference(Rgba(onGpu.data, onGpu.data + onGpu.BufferSize()),
                                           Rgba(onCpu.data, onCpu.data + onCpu.BufferSize()), w,
                                           h, true),
            1);
  onGpu.Release();
  onCpu.Release();
}

TEST_F(GpuRotation, ReleasesItsDeviceObjectsOnDestruction) {
  // The rotator is destroyed as the lambda returns, while output is still captured; that is how
  // the release message gets into the string.
  const std::string out = CaptureStdout([&] {
    auto gpu = zedadudazev::PanoRotation::CreateGPUPanorama_8bit_Rotator(64, 32, device_);
    EXPECT_TRUE(gpu->IsReady());
  });
  EXPECT_NE(out.find("Release OCL Mems of GPU Pano_rotator in success!"), std::string::npos)
      << out;
}

// ---- The kernel binary cache ----

class GpuRotationCache : public VQ::Test::Ocl::DeviceTest {
 protected:
  // gtest makes a new fixture object for each test, so each has its own folder and the first
  // rotation finds no cached binary.
  void AdjustDevice(GpuDeviceInfo& d) override { d.kernelCacheFolder = dir_.path() + "/"; }

  std::string CacheFile() const {
    return VQ::Ocl::CacheFilePath(device_.kernelCacheFolder, *env_, VQ::Ocl::kPanoRotateCacheName);
  }
  // Builds of this process while a rotator is made and used once.
  std::uint64_t BuildsForOneRotation(Rotated* result = nullptr) {
    // The counter covers the whole process and is not reset, so only the difference across one
    // rotation says anything about it.
    const std::uint64_t before = OCLProgramSource::BuildCount();
    // Source, size and matrix are the same on every call, which lets a test compare the pixels of
    // two calls directly.
    const Rotated r = RotateOnce(&device_, source_, 64, 32, VQ::Test::YawPitchRoll(10, 20, 30));
    EXPECT_TRUE(r.ok) << r.out;
    EXPECT_FALSE(r.onCpu) << r.out;
    if (result) *result = r;
    return OCLProgramSource::BuildCount() - before;
  }

  VQ::Test::TempDir dir_;
  Rgba source_ = VQ::Test::NoisePanorama(64, 32, 43);
};

timespec ModificationTime(const std::string& path) {
  // The struct starts zeroed: if the file is missing, the expectation fails and the returned time
  // is zero, not garbage.
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mtim;
}

TEST_F(GpuRotationCache, WrittenOnceThenReused) {
  ASSERT_FALSE(CacheFile().empty());
  struct stat st {};
  // stat() returns 0 for a file that exists, so a non-zero result means nothing is cached yet.
  // Without this check, a leftover file could explain a wrong build count below.
  ASSERT_NE(::stat(CacheFile().c_str(), &st), 0) << "a fresh folder";
  EXPECT_EQ(BuildsForOneRotation(), 1u);
  const timespec first = ModificationTime(CacheFile());
  EXPECT_EQ(BuildsForOneRotation(), 0u) << "the second rotator loads the cached binary";
  const timespec second = ModificationTime(CacheFile());
  // Seconds alone would not do, since a rewrite could fall within the same second as the first
  // write.
  EXPECT_EQ(first.tv_sec, second.tv_sec);
  EXPECT_EQ(first.tv_nsec, second.tv_nsec);
}

TEST_F(GpuRotationCache, ADamagedBinaryIsRebuilt) {
  Rotated good;
  ASSERT_EQ(BuildsForOneRotation(&good), 1u);
  // Garbage under a valid key: the kernel cannot be made from it, so the program is rebuilt.
  ASSERT_TRUE(VQ::Test::WriteFileText(CacheFile(), std::string(4096, '\x5a')));
  Rotated again;
  // A count of 0 here would mean that the garbage had been accepted as a binary.
  EXPECT_EQ(BuildsForOneRotation(&again), 1u) << again.out;
  EXPECT_EQ(again.pixels, good.pixels);
  EXPECT_NE(VQ::Test::ReadFileText(CacheFile()), std::string(4096, '\x5a')) << "rewritten";
}

// ---- Failing devices ----

class GpuRotationFallback : public VQ::Test::Ocl::DeviceTest {
 protected:
  static constexpr int kW = 128, kH = 64;
  const Rgba source_ = VQ::Test::NoisePanorama(kW, kH, 44);
  const Matrix9 r_ = VQ::Test::YawPitchRoll(-33, 44, 55);
};

TEST_F(GpuRotationFallback, AnUnknownDeviceRotatesOnTheCpu) {
  // The change is made on a copy, so the fixture's own device description stays usable.
  GpuDeviceInfo missing = device_;
  missing.deviceName = "no such device";
  const Rotated got = RotateOnce(&missing, source_, kW, kH, r_);
  EXPECT_NE(got.out.find("FAIL TO INIT OCL ENV"), std::string::npos) << got.out;
  EXPECT_TRUE(got.ok);
  EXPECT_TRUE(got.onCpu);
  // Both results come from the CPU, so they must match exactly; the one-step tolerance is for
  // device against CPU only.
  EXPECT_EQ(got.pixels, RotateOnce(nullptr, source_, kW, kH, r_).pixels);
}

TEST_F(GpuRotationFallback, AMissingKernelFileRotatesOnTheCpu) {
  VQ::Test::TempDir empty;
  GpuDeviceInfo noKernels = device_;
  noKernels.kernelSourceFolder = empty.path() + "/";
  // The cache folder is empty as well, so no binary from an earlier run can stand in for the
  // missing kernel source.
  noKernels.kernelCacheFolder = empty.path() + "/";
  const Rotated got = RotateOnce(&noKernels, source_, kW, kH, r_);
  EXPECT_NE(got.out.find("FAIL TO INIT ALL OCL IMPLS"), std::string::npos) << got.out;
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(got.pixels, RotateOnce(nullptr, source_, kW, kH, r_).pixels);
}

// The parameter list has to match the entry in ClApi that this function replaces. It reports an
// error without queuing any work.
cl_int FailingEnqueue(cl_command_queue, cl_kernel, cl_uint, const size_t*, const size_t*,
                      const size_t*, cl_uint, const cl_event*, cl_event*) {
  return CL_OUT_OF_RESOURCES;
}

TEST_F(GpuRotationFallback, AFailingKernelRunIsRepeatedOnTheCpu) {
  Rgba pixels = source_;
  bool first = false, second = false, onCpu = false;
  const std::string out = CaptureStdout([&] {
    auto rotator = vq::CreatePanoRotator(&device_, kW, kH);
    auto* gpu = dynamic_cast<vq::GPUPanoRotator*>(rotator.get());
    ASSERT_NE(gpu, nullptr);
    // A failed ASSERT inside the lambda leaves only the lambda. The flags then keep their false
    // values and the expectations after it fail too.
    ASSERT_FALSE(gpu->OnCpu());
    ASSERT_TRUE(rotator->SetSource(source_.data(), kW, kH));
    ASSERT_TRUE(rotator->SetRotation(r_.data()));
    // This copies the current function table and swaps one entry, so every other OpenCL call still
    // reaches the real device.
    VQ::Ocl::ClApi api = VQ::Ocl::Cl();
    api.EnqueueNDRangeKernel = &FailingEnqueue;
    {
      // The replacement lasts only for this block. By the second rotation the real function is
      // back, so staying on the CPU is the rotator's own decision and not another failure.
      VQ::Ocl::ScopedClApi failing(api);
      first = rotator->Rotate(pixels.data());
    }
    onCpu = gpu->OnCpu();
    second = rotator->Rotate(pixels.data());
  });
  EXPECT_NE(out.find("KERNEL EXE COMMAND ERROR!"), std::string::npos) << out;
  EXPECT_TRUE(first);
  EXPECT_TRUE(onCpu) << "later rotations stay on the CPU";
  EXPECT_TRUE(second);
  // The second rotation wrote to the same buffer, so this compares its pixels with a plain CPU
  // rotation.
  EXPECT_EQ(pixels, RotateOnce(nullptr, source_, kW, kH, r_).pixels);
}

}  // namespace
