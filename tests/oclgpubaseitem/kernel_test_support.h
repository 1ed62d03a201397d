#pragma once
// Shared pieces of the kernel tests: the renderer's programs built for the test device through
// the shared cache, device buffers filled from and read into vectors, one-shot runs of a
// wrapper on the environment's queue, test programs assembled from kernel fragments, and a
// recorder of what the wrappers hand to the runtime.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ocl_test_support.h"
#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/kernels/kernel_programs.h"
#include "oclgpubaseitem/ocl_program_source.h"
#include "oclgpubaseitem/wrappers/kernel_wrapper.h"
#include "render/records/render_params.h"

namespace VQ::Test::Ocl {

// One program, built or loaded for a device; the holder keeps the binary the wrappers use.
struct Program {
  OCLProgramSource holder;
  std::unique_ptr<char[]> text;  // a deciphered source, kept while the holder may build
  const unsigned char* binary() const { return holder.binary.get(); }
  std::size_t size() const { return static_cast<std::size_t>(holder.binarySize); }
};

// The text of a file in the kernel fragment folder (kernels/ of the sources); "" when missing.
std::string FragmentText(const std::string& relativePath);

// A panorama-to-photo record that keeps every point where it is (100 pixels per radian,
// equirectangular panorama, lens `lens`): the panorama centre lands on the photo centre.
inline GpuProjParams StraightRecord(int lens) {
  GpuProjParams r{};
  r.distance = 100.0f;
  r.matrix[0] = r.matrix[4] = r.matrix[8] = 1.0f;
  r.radial[0] = 1.0f;
  r.radialLimit = 1e6f;
  r.radialNorm = 1.0f;
  r.scaleX = r.scaleY = 1.0f;
  r.panoType = 4;
  r.imageType = lens;
  return r;
}

// A device test with the renderer's programs at hand.
class KernelTest : public DeviceTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The strip-wise program, or an enciphered one from the built "gpu" folder, built through the
  // shared cache (fails the test with the build log when it does not build).
  const Program& Strip(VQ::Ocl::StripProgram program);
  const Program& Enciphered(const char* file, const char* cacheName);
  // A program from its own text, cached under `cacheName`.
  std::unique_ptr<Program> FromText(const std::string& text, const std::string& cacheName);

  // Builds the wrapper; the test fails with the printed reason when it does not build.
  template <class W>
  W& Built(W& wrapper) {
    std::string out;
    bool ok = false;
    out = CaptureStdout([&] { ok = wrapper.Build(); });
    EXPECT_TRUE(ok) << out;
    return wrapper;
  }

  // A device buffer holding `values` (read-write).
  template <class V>
  VQ::Ocl::ClMem Upload(const std::vector<V>& values) {
    return UploadBytes(values.data(), values.size() * sizeof(V));
  }
  // A zeroed buffer of n elements.
  template <class V>
  VQ::Ocl::ClMem Zeros(std::size_t n) {
    return Upload(std::vector<V>(n, V{}));
  }
  template <class V>
  std::vector<V> Download(cl_mem buffer, std::size_t n) {
    std::vector<V> out(n);
    DownloadBytes(buffer, out.data(), n * sizeof(V));
    return out;
  }

  // Points the wrapper at queue 0 without events, runs `run` (which returns the wrapper's
  // result) and waits for the queue; the result must be 0.0.
  template <class W, class F>
  void RunOnce(W& wrapper, F run) {
    wrapper.SetCommandQueue(env_->GetCommandQueue(0));
    wrapper.SetEvents(nullptr, 0, nullptr);
    float result = -2.0f;
    const std::string out = CaptureStdout([&] { result = run(); });
    ASSERT_EQ(result, 0.0f) << out;
    Finish();
  }
  void Finish();

 private:
  VQ::Ocl::ClMem UploadBytes(const void* data, std::size_t bytes);
  void DownloadBytes(cl_mem buffer, void* data, std::size_t bytes);
};

// Records each clSetKernelArg (index and bytes) and each clEnqueueNDRangeKernel (global
// sizes) while it lives, passing the calls on to the runtime; `failIndex` makes the next
// binding of that argument index fail once instead.
class ClCallRecorder {
 public:
  ClCallRecorder();
  ~ClCallRecorder();
  ClCallRecorder(const ClCallRecorder&) = delete;
  ClCallRecorder& operator=(const ClCallRecorder&) = delete;

  struct ArgCall {
    cl_uint index;
    std::vector<unsigned char> bytes;
  };
  std::vector<ArgCall> args;
  std::vector<std::vector<std::size_t>> enqueues;
  int failIndex = -1;

  // The value last bound at `index`.
  template <class V>
  V Arg(cl_uint index) const {
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
      if (it->index != index) continue;
      V v{};
      EXPECT_EQ(it->bytes.size(), sizeof v) << "argument " << index;
      std::memcpy(&v, it->bytes.data(), std::min(sizeof v, it->bytes.size()));
      return v;
    }
    ADD_FAILURE() << "argument " << index << " was not bound";
    return V{};
  }
  void Clear() {
    args.clear();
    enqueues.clear();
  }

 private:
  std::unique_ptr<VQ::Ocl::ScopedClApi> scope_;
};

}  // namespace VQ::Test::Ocl
