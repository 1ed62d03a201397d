// The kernel item base: kernel creation from binaries, runs, events, release.
#include "oclgpubaseitem/ocl_gpu_base_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ocl_test_support.h"
#include "oclgpubaseitem/ocl_program_source.h"

namespace {

using VQ::Test::Ocl::CaptureStdout;

const char* kFillText = "__kernel void Fill(__global int* a, int v) { a[get_global_id(0)] = v; }\n";

// A one-dimensional wrapper of "Fill" over n items.
class FillItem : public OCLGPUBaseItem {
 public:
  explicit FillItem(OCLGPUEnv* env) : OCLGPUBaseItem(env, 1) {}
  float Run(cl_mem buffer, cl_int value, size_t n, bool localSize = false) {
    buffer_ = buffer;
    value_ = value;
    if (!SetArg(0, sizeof buffer_, &buffer_) || !SetArg(1, sizeof value_, &value_)) return -1.0f;
    globalWorkSize_[0] = n;
    localWorkSize_[0] = 4;
    useLocalSize_ = localSize;
    return RunKernel();
  }

 private:
  cl_mem buffer_ = nullptr;
  cl_int value_ = 0;
};

class BaseItem : public VQ::Test::Ocl::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    program_.cacheName = "VQGPU_ITEMTEST.kernel";
    program_.sourceText = kFillText;
    CaptureStdout([&] {
      ASSERT_TRUE(program_.LoadOrBuildBinaryFromText(device_.kernelCacheFolder, env_.get(), false));
    });
    bool ok = false;
    buffer_.reset(env_->CreateBuffer(CL_MEM_READ_WRITE, 64 * sizeof(cl_int), ok));
    ASSERT_TRUE(ok);
  }

  std::vector<cl_int> ReadBack() {
    std::vector<cl_int> v(64, -1);
    EXPECT_TRUE(env_->ReadBuffer(env_->GetCommandQueue(0), buffer_.get(), CL_TRUE, 0,
                                 v.size() * sizeof(cl_int), v.data(), 0, nullptr, nullptr));
    return v;
  }

  OCLProgramSource program_;
  VQ::Ocl::ClMem buffer_;
};

TEST_F(BaseItem, ZeroLengthBinaryFailsProgramCreation) {
  FillItem item(env_.get());
  const unsigned char none = 0;
  const std::string out =
      CaptureStdout([&] { EXPECT_FALSE(item.CreateKernelFromBinary(&none, 0, "Fill")); });
  EXPECT_EQ(out.rfind("CREATE PROGRAM FROM BIN ERROR!\n", 0), 0u) << out;
  EXPECT_EQ(item.kernel(), nullptr);
}

TEST_F(BaseItem, UnknownKernelKeepsTheProgramUntilRelease) {
  FillItem item(env_.get());
  const std::string out = CaptureStdout([&] {
    EXPECT_FALSE(item.CreateKernelFromBinary(program_.binary.get(), program_.binarySize, "Nope"));
  });
  EXPECT_EQ(out.rfind("CREATE KERNEL Nope ERROR!\n", 0), 0u) << out;
  EXPECT_NE(out.find("CL_INVALID_KERNEL_NAME"), std::string::npos) << out;
  EXPECT_EQ(item.kernel(), nullptr);
  EXPECT_NE(item.program(), nullptr);
  item.Release();
  EXPECT_EQ(item.program(), nullptr);
}

TEST_F(BaseItem, RunReportsZeroWhenEnqueuedAndMinusOneOtherwise) {
  FillItem item(env_.get());
  ASSERT_TRUE(item.CreateKernelFromBinary(program_.binary.get(), program_.binarySize, "Fill"));
  // No queue set yet: the enqueue fails.
  const uint64_t before = OCLGPUBaseItem::EnqueueCount();
  std::string out = CaptureStdout([&] { EXPECT_EQ(item.Run(buffer_.get(), 5, 64), -1.0f); });
  EXPECT_EQ(out.rfind("KERNEL EXE COMMAND ERROR!\n", 0), 0u) << out;
  EXPECT_EQ(OCLGPUBaseItem::EnqueueCount(), before);
  item.SetCommandQueue(env_->GetCommandQueue(0));
  item.SetEvents(nullptr, 0, nullptr);
  EXPECT_EQ(item.Run(buffer_.get(), 5, 64), 0.0f);
  EXPECT_EQ(OCLGPUBaseItem::EnqueueCount(), before + 1);
  EXPECT_EQ(ReadBack(), std::vector<cl_int>(64, 5));
  // A local size that does not divide the global one.
  out = CaptureStdout([&] { EXPECT_EQ(item.Run(buffer_.get(), 6, 6, true), -1.0f); });
  EXPECT_EQ(out.rfind("KERNEL EXE COMMAND ERROR!\n", 0), 0u) << out;
}

// Records the local size each enqueue was given.
std::vector<const size_t*> g_localSizes;
cl_int RecordingEnqueue(cl_command_queue q, cl_kernel k, cl_uint dim, const size_t* offset,
                        const size_t* global, const size_t* local, cl_uint n, const cl_event* w,
                        cl_event* e) {
  g_localSizes.push_back(local);
  return ::clEnqueueNDRangeKernel(q, k, dim, offset, global, local, n, w, e);
}

TEST_F(BaseItem, LocalSizeOnlyWhenAsked) {
  FillItem item(env_.get());
  ASSERT_TRUE(item.CreateKernelFromBinary(program_.binary.get(), program_.binarySize, "Fill"));
  item.SetCommandQueue(env_->GetCommandQueue(0));
  VQ::Ocl::ClApi api = VQ::Ocl::Cl();
  api.EnqueueNDRangeKernel = &RecordingEnqueue;
  VQ::Ocl::ScopedClApi recording(api);
  g_localSizes.clear();
  EXPECT_EQ(item.Run(buffer_.get(), 1, 64, false), 0.0f);
  EXPECT_EQ(item.Run(buffer_.get(), 2, 64, true), 0.0f);
  ASSERT_EQ(g_localSizes.size(), 2u);
  EXPECT_EQ(g_localSizes[0], nullptr);
  ASSERT_NE(g_localSizes[1], nullptr);
  EXPECT_EQ(ReadBack(), std::vector<cl_int>(64, 2));
}

TEST_F(BaseItem, EventsOfTheNextRun) {
  FillItem first(env_.get()), second(env_.get());
  for (FillItem* item : {&first, &second}) {
    ASSERT_TRUE(item->CreateKernelFromBinary(program_.binary.get(), program_.binarySize, "Fill"));
    item->SetCommandQueue(env_->GetCommandQueue(0));
  }
  VQ::Ocl::ClEvent done;
  first.SetEvents(nullptr, 0, done.out());
  ASSERT_EQ(first.Run(buffer_.get(), 3, 64), 0.0f);
  ASSERT_TRUE(done);
  // The second run waits on its own copy of the event, even after the caller lets go of it.
  cl_event wait = done.get();
  VQ::Ocl::ClEvent finished;
  second.SetEvents(&wait, 1, finished.out());
  done.reset();
  ASSERT_EQ(second.Run(buffer_.get(), 4, 64), 0.0f);
  ASSERT_TRUE(finished);
  ASSERT_EQ(clWaitForEvents(1, std::vector<cl_event>{finished.get()}.data()), CL_SUCCESS);
  cl_int status = CL_QUEUED;
  ASSERT_EQ(clGetEventInfo(finished.get(), CL_EVENT_COMMAND_EXECUTION_STATUS, sizeof status,
                           &status, nullptr),
            CL_SUCCESS);
  EXPECT_EQ(status, CL_COMPLETE);
  EXPECT_EQ(ReadBack(), std::vector<cl_int>(64, 4));
}

TEST(RoundUp, SixteenAndEight) {
  EXPECT_EQ(RoundUp16(0), 0u);
  EXPECT_EQ(RoundUp16(1), 16u);
  EXPECT_EQ(RoundUp16(16), 16u);
  EXPECT_EQ(RoundUp16(17), 32u);
  EXPECT_EQ(RoundUp8(5), 8u);
  EXPECT_EQ(RoundUp8(9), 16u);
}

}  // namespace
