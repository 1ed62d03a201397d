/*
 * Rotates 8-bit RGBA panoramas of one fixed size on an OpenCL device. The constructor makes the
 * environment, the kernel and the three buffers in that order and sets ready_ only when all of
 * them succeeded. SetSource and SetMatrix then fill two of the buffers, and Rotate runs the kernel
 * over them and reads the third back, all through command queue 0. Both uploads have to come
 * before the first Rotate, which works on whatever the buffers hold.
 */
#include "velquin/yprrotator/gpu_pano_rotator.h"

#include <cstdio>

#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/gpu_device_info.h"
#include "oclgpubaseitem/kernels/kernel_programs.h"
#include "oclgpubaseitem/ocl_gpu_env.h"
#include "oclgpubaseitem/wrappers/kernel_wrapper.h"
#include "render/executors/gpu/gpu_executor_core.h"

namespace {

using VQ::Ocl::ClMem;

// The rotation kernel for 8-bit data of 4 channels ("SpherePanoRotate_UCHAR4") or 1
// ("SpherePanoRotate_UCHAR"), over a two-dimensional range rounded up to 16 x 16.
class PanoRotateKernel : public KernelWrapper {
 public:
  PanoRotateKernel(OCLGPUEnv* env, const unsigned char* binary, std::size_t size, int channels)
      : KernelWrapper(env, 2, 8, binary, size,
                      channels == 4 ? "SpherePanoRotate_UCHAR4" : "SpherePanoRotate_UCHAR",
                      nullptr) {}

  float Run(cl_mem src, cl_mem dst, int width, int height, cl_mem matrix) {
    m_src = src;
    m_dst = dst;
    m_width = width;
    m_height = height;
    m_matrix = matrix;
    // The kernel gets the true size as arguments while the range is rounded up: a 2000 x 1000
    // panorama runs over 2000 x 1008 work items.
    return BindAndRun({VQ_KERNEL_ARG(m_src, "src_pano"), VQ_KERNEL_ARG(m_dst, "dst_pano"),
                       VQ_KERNEL_ARG(m_width, "pano_w"), VQ_KERNEL_ARG(m_height, "pano_h"),
                       VQ_KERNEL_ARG(m_matrix, "mat")},
                      {Round16(width), Round16(height)});
  }

 private:
  cl_mem m_src = nullptr;
  cl_mem m_dst = nullptr;
  cl_int m_width = 0;
  cl_int m_height = 0;
  cl_mem m_matrix = nullptr;
};

}  // namespace

class GPUPanorama_8bit_RotatorImpl : public zedadudazev::PanoRotation::GPUPanorama_8bit_Rotator {
 public:
  GPUPanorama_8bit_RotatorImpl(int width, int height, const GpuDeviceInfo& device);
  ~GPUPanorama_8bit_RotatorImpl() override;

  bool Rotate(std::uint8_t* destination) override;
  bool SetSource(const std::uint8_t* source) override;
  bool SetMatrix(const float* matrix) override;
  bool IsReady() const override { return ready_; }
  int RotationCount() const override { return rotations_; }

 private:
  bool CreateKernel();
  bool CreateBuffers();
  // The size_t factor stands first so that the whole product is computed in size_t; as int, 4 x
  // 32768 x 16384 = 2^31 would already overflow.
  std::size_t ImageBytes() const { return std::size_t(kBytesPerPixel) * width_ * height_; }

  static constexpr int kBytesPerPixel = 4;
  int width_;
  int height_;
  // Declared before core_, because members are initialised in this order and core_ receives this
  // copy's address.
  GpuDeviceInfo device_;
  VigraPanoRender::GpuExecutorCore core_;  // folders, program record, environment
  ClMem source_;
  ClMem destination_;
  ClMem matrix_;
  std::unique_ptr<PanoRotateKernel> kernel_;
  int rotations_ = 0;
  bool ready_ = false;
};

// Negative sizes become 0, so ImageBytes cannot turn one into a huge unsigned number. Every early
// return leaves ready_ false, and the uploads and Rotate test that flag before they use the
// environment or the kernel.
GPUPanorama_8bit_RotatorImpl::GPUPanorama_8bit_RotatorImpl(int width, int height,
                                                           const GpuDeviceInfo& device)
    : width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      device_(device),
      core_(&device_, 1, true) {
  const int source = core_.AddSourceFile(VQ::Ocl::kPanoRotationFile);
  core_.BindFile(0, VQ::Ocl::kPanoRotateCacheName, source);
  if (!core_.InitEnv(true)) return;
  if (!CreateKernel()) {
    std::printf("FAIL TO INIT ALL OCL IMPLS\n");
    return;
  }
  if (!CreateBuffers()) {
    std::printf("FAIL TO ALLOC ALL OCL MEM\n");
    return;
  }
  kernel_->SetCommandQueue(core_.env->GetCommandQueue(0));
  ready_ = true;
}

// Hands core_ three callbacks: build the kernel, free the binaries, drop the kernel. The binary's
// pointer and size are read inside the first one, so each attempt uses those current at that
// moment.
bool GPUPanorama_8bit_RotatorImpl::CreateKernel() {
  return core_.CreateKernels(
      {[this] {
        kernel_ = std::make_unique<PanoRotateKernel>(core_.env.get(), core_.binary(0),
                                                     core_.binarySize(0), kBytesPerPixel);
        return kernel_->Build();
      }},
      [this] { core_.FreeBinaries(); }, [this] { kernel_.reset(); });
}

bool GPUPanorama_8bit_RotatorImpl::CreateBuffers() {
  // The first failed allocation ends the sequence; buffers made before it stay in their holders
  // until the destructor resets them.
  bool ok = false;
  source_.reset(core_.env->CreateBuffer(CL_MEM_READ_WRITE, ImageBytes(), ok));
  if (!ok) return false;
  destination_.reset(core_.env->CreateBuffer(CL_MEM_READ_WRITE, ImageBytes(), ok));
  if (!ok) return false;
  matrix_.reset(core_.env->CreateBuffer(CL_MEM_READ_WRITE, 9 * sizeof(float), ok));
  return ok;
}

GPUPanorama_8bit_RotatorImpl::~GPUPanorama_8bit_RotatorImpl() {
  // Noted now because DestroyEnv comes before the closing message, which is printed only if there
  // was an environment.
  const bool hadEnv = core_.env != nullptr;
  // The queue is finished before the kernel and buffers are dropped, and those go before the
  // environment that made them.
  core_.FinishQueue();
  core_.FreeBinaries();
  core_.FreeSources();
  kernel_.reset();
  matrix_.reset();
  source_.reset();
  destination_.reset();
  core_.DestroyEnv();
  if (hadEnv) std::printf("Release OCL Mems of GPU Pano_rotator in success!\n");
}

// `source` must hold ImageBytes() bytes. The write blocks (CL_TRUE), so the caller may change or
// free the memory once this returns.
bool GPUPanorama_8bit_RotatorImpl::SetSource(const std::uint8_t* source) {
  if (!ready_ || !source) return false;
  return core_.env->WriteBuffer(core_.env->GetCommandQueue(0), source_.get(), CL_TRUE, 0,
                                ImageBytes(), source, 0, nullptr, nullptr);
}

bool GPUPanorama_8bit_RotatorImpl::SetMatrix(const float* matrix) {
  if (!ready_ || !matrix) return false;
  return core_.env->WriteBuffer(core_.env->GetCommandQueue(0), matrix_.get(), CL_TRUE, 0,
                                9 * sizeof(float), matrix, 0, nullptr, nullptr);
}

bool GPUPanorama_8bit_RotatorImpl::Rotate(std::uint8_t* destination) {
  // The 2:1 shape is tested here and not at set-up, so a rotator of another shape can be ready and
  // take uploads, yet each Rotate returns false.
  if (!ready_ || !destination || height_ <= 0 || width_ != 2 * height_) return false;
  kernel_->SetCommandQueue(core_.env->GetCommandQueue(0));
  kernel_->SetEvents(nullptr, 0, nullptr);
  // Any result other than 0 counts as a failed run; `destination` is then untouched, because the
  // read-back comes later.
  if (kernel_->Run(source_.get(), destination_.get(), width_, height_, matrix_.get()) != 0.0f)
    return false;
  if (!core_.env->ReadBuffer(core_.env->GetCommandQueue(0), destination_.get(), CL_TRUE, 0,
                             ImageBytes(), destination, 0, nullptr, nullptr))
    return false;
  // Counted only after the pixels have arrived, so failed runs and failed reads do not show in
  // RotationCount.
  ++rotations_;
  return true;
}

namespace zedadudazev::PanoRotation {

std::unique_ptr<GPUPanorama_8bit_Rotator> CreateGPUPanorama_8bit_Rotator(
    int width, int height, const GpuDeviceInfo& device) {
  return std::make_unique<GPUPanorama_8bit_RotatorImpl>(width, height, device);
}

}  // namespace zedadudazev::PanoRotation
