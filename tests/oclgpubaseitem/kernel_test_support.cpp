/*
 * Puts logging hooks into the runtime's call table and builds, keeps and feeds the programs under
 * test. A recorder saves the current table and publishes itself through a global pointer; the two
 * hooks write into it and then forward to the saved table. Strip and Enciphered look programs up
 * by cache name in a process-wide map, while FromText hands each caller a program of its own.
 * Buffer transfers block on queue 0, whereas kernel runs may stay queued until Finish.
 */
#include "kernel_test_support.h"

#include <fstream>
#include <map>
#include <sstream>

namespace VQ::Test::Ocl {
namespace {

// The hooks dereference this without a check, so it must be set for as long as the hooked table is
// installed. With a single slot, recorders cannot be nested.
ClCallRecorder* g_recorder = nullptr;
VQ::Ocl::ClApi g_real;

// The armed failure is disarmed before returning, so a retry of the same index goes through. The
// failed attempt is neither logged nor forwarded.
cl_int RecordSetKernelArg(cl_kernel kernel, cl_uint index, size_t size, const void* value) {
  if (g_recorder->failIndex >= 0 && static_cast<cl_uint>(g_recorder->failIndex) == index) {
    g_recorder->failIndex = -1;
    return CL_INVALID_ARG_VALUE;
  }
  const auto* bytes = static_cast<const unsigned char*>(value);
  // A null value, as used for local memory arguments, has no bytes to read and is logged as an
  // empty vector whatever its size.
  g_recorder->args.push_back({index, std::vector<unsigned char>(bytes, bytes + (value ? size : 0))});
  return g_real.SetKernelArg(kernel, index, size, value);
}

cl_int RecordEnqueue(cl_command_queue queue, cl_kernel kernel, cl_uint dims, const size_t* offset,
                     const size_t* global, const size_t* local, cl_uint waits,
                     const cl_event* waitList, cl_event* event) {
  g_recorder->enqueues.emplace_back(global, global + dims);
  return g_real.EnqueueNDRangeKernel(queue, kernel, dims, offset, global, local, waits, waitList,
                                     event);
}

// Programs are built once per test process; their binaries serve every environment on the
// same device.
std::map<std::string, std::unique_ptr<Program>>& ProgramCache() {
  // Allocated once and not freed, so the cached programs are not destroyed during static
  // destruction at process exit.
  static auto* cache = new std::map<std::string, std::unique_ptr<Program>>;
  return *cache;
}

}  // namespace

std::string FragmentText(const std::string& relativePath) {
  std::ifstream in(std::string(VQ_KERNEL_FRAGMENT_DIR) + relativePath, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

ClCallRecorder::ClCallRecorder() {
  // Saved before the hooks go in; read afterwards, g_real would hold the hooks and they would call
  // themselves.
  g_real = VQ::Ocl::Cl();
  g_recorder = this;
  VQ::Ocl::ClApi api = g_real;
  api.SetKernelArg = &RecordSetKernelArg;
  api.EnqueueNDRangeKernel = &RecordEnqueue;
  scope_ = std::make_unique<VQ::Ocl::ScopedClApi>(api);
}

ClCallRecorder::~ClCallRecorder() {
  // The hooked table goes first, so that no hook runs with a null recorder.
  scope_.reset();
  g_recorder = nullptr;
}

void KernelTest::SetUp() { DeviceTest::SetUp(); }

void KernelTest::TearDown() {
  // A skipped or failed setup may leave no environment, and so no queue to wait for.
  if (env_) Finish();
}

void KernelTest::Finish() {
  EXPECT_EQ(VQ::Ocl::Cl().Finish(env_->GetCommandQueue(0)), CL_SUCCESS);
}

const Program& KernelTest::Strip(VQ::Ocl::StripProgram program) {
  const std::string key = VQ::Ocl::StripProgramCacheName(program);
  // The slot stays empty when a build fails, so the next call for this name tries again.
  auto& slot = ProgramCache()[key];
  if (!slot) {
    auto p = std::make_unique<Program>();
    p->holder.cacheName = key;
    p->holder.sourceText = VQ::Ocl::StripProgramText(program);
    bool ok = false;
    const std::string out = CaptureStdout(
        [&] { ok = p->holder.LoadOrBuildBinaryFromText(device_.kernelCacheFolder, env_.get(), false); });
    EXPECT_TRUE(ok) << key << " does not build:\n" << out;
    if (ok) slot = std::move(p);
  }
  static const Program kNone;
  return slot ? *slot : kNone;
}

const Program& KernelTest::Enciphered(const char* file, const char* cacheName) {
  auto& slot = ProgramCache()[cacheName];
  if (!slot) {
    auto p = std::make_unique<Program>();
    std::size_t length = 0;
    p->text = LoadEncryptedKernelFile(device_.kernelSourceFolder + file, &length);
    EXPECT_TRUE(p->text) << file;
    if (!p->text) {
      static const Program kMissing;  // its wrappers fail to build
      return kMissing;
    }
    p->holder.cacheName = cacheName;
    // The holder gets a raw pointer; the text lives in the same Program and moves into the cache
    // with it.
    p->holder.outsideSource = p->text.get();
    p->holder.outsideSourceLength = length;
    bool ok = false;
    const std::string out = CaptureStdout(
        [&] { ok = p->holder.LoadOrBuildBinary(device_.kernelCacheFolder, env_.get(), false); });
    EXPECT_TRUE(ok) << file << " does not build:\n" << out;
    if (ok) slot = std::move(p);
  }
  static const Program kNone;
  return slot ? *slot : kNone;
}

std::unique_ptr<Program> KernelTest::FromText(const std::string& text,
                                              const std::string& cacheName) {
  auto p = std::make_unique<Program>();
  p->holder.cacheName = cacheName;
  p->holder.sourceText = text;
  bool ok = false;
  const std::string out = CaptureStdout(
      [&] { ok = p->holder.LoadOrBuildBinaryFromText(device_.kernelCacheFolder, env_.get(), false); });
  EXPECT_TRUE(ok) << cacheName << " does not build:\n" << out;
  // Returned even after a failed build, so the caller gets a non-null program whose failure is
  // already recorded.
  return p;
}

VQ::Ocl::ClMem KernelTest::UploadBytes(const void* data, std::size_t bytes) {
  bool ok = false;
  // OpenCL rejects buffers of size zero, so an empty vector gets one byte that is not written.
  VQ::Ocl::ClMem buffer(env_->CreateBuffer(CL_MEM_READ_WRITE, bytes ? bytes : 1, ok));
  EXPECT_TRUE(ok);
  if (ok && bytes) {
    EXPECT_TRUE(env_->WriteBuffer(env_->GetCommandQueue(0), buffer.get(), CL_TRUE, 0, bytes, data,
                                  0, nullptr, nullptr));
  }
  return buffer;
}

void KernelTest::DownloadBytes(cl_mem buffer, void* data, std::size_t bytes) {
  if (!bytes) return;
  EXPECT_TRUE(env_->ReadBuffer(env_->GetCommandQueue(0), buffer, CL_TRUE, 0, bytes, data, 0,
                               nullptr, nullptr));
}

}  // namespace VQ::Test::Ocl
