// Throughput of the renderer's kernels on the OpenCL device beside the CPU functions they
// stand in for, at 8 OpenMP threads: the strip projection of a 12 MP photo into a 4000-wide
// strip, the strip image reduction and the feather accumulation of a 2000 x 1000 window. The
// items-per-second counter is output pixels per second. Informational: on PoCL the "device"
// is this machine's CPU.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdint>
#include <memory>
#include <vector>
#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "bench_device.h"
#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/kernels/kernel_programs.h"
#include "oclgpubaseitem/ocl_program_source.h"
#include "oclgpubaseitem/wrappers/blend_kernels.h"
#include "oclgpubaseitem/wrappers/projection_kernels.h"
#include "oclgpubaseitem/wrappers/pyramid_kernels.h"
#include "render/executors/cpu/feather/feather_steps.h"
#include "render/projection/strip_projection.h"
#include "render/pyramid/pyramid.h"
#include "render/records/render_params.h"
#include "render/records/render_records.h"

namespace {

using Rgb = vigra::RGBValue<vigra::UInt8>;
constexpr int kThreads = 8;

// ---- Inputs ----

struct ProjectionJob {
  ImageParams pano, photo;
  ProjParams proj;
  GpuProjParams record{};
  CropInfo crop{4000, 2000, 4000, 2000, 0, 0};
  IntRect rect{0, 700, 3999, 1199};  // a 4000 x 500 strip through the photo
  vigra::BasicImage<Rgb> image;
};

const ProjectionJob& TheProjection() {
  static const ProjectionJob job = [] {
    ProjectionJob j;
    j.pano.type = VQ::Camera::kEquirectangular;
    j.pano.SetSize(4000, 2000);
    j.pano.hfov = 360.0;
    j.photo.type = VQ::Camera::kRectilinear;
    j.photo.SetSize(4200, 2800);
    j.photo.hfov = 70.0;
    j.photo.yaw = 20.0;
    j.photo.pitch = 5.0;
    const double k[4] = {1.0 - 0.004, 0.001, 0.002, 0.001};
    j.photo.SetRadial(k, 4);
    j.photo.SetCircleCentre(2100.5, 1400.5);
    j.pano.InitProjParams(j.photo, j.proj, 0);
    ConvertTransformToGpuParams(j.proj, j.record);
    j.image.resize(4200, 2800);
    for (int y = 0; y < 2800; ++y)
      for (int x = 0; x < 4200; ++x)
        j.image(x, y) =
            Rgb(vigra::UInt8(x * 7 + y), vigra::UInt8(y * 3), vigra::UInt8((x ^ y) & 0xff));
    return j;
  }();
  return job;
}

// A level strip of 4000 x 68 rows reduced into 2000 x 32 (the tops of a strip in mid-level).
constexpr int kSrcW = 4000, kSrcRows = 68, kSrcTop = 100, kDesW = 2000, kDesRows = 32, kDesTop = 51;

struct ReduceJob {
  vigra::BasicImage<Rgb> src{kSrcW, kSrcRows};
  vigra::BasicImage<vigra::UInt8> mask{kSrcW, kSrcRows};
};

const ReduceJob& TheReduce() {
  static const ReduceJob job = [] {
    ReduceJob j;
    for (int y = 0; y < kSrcRows; ++y)
      for (int x = 0; x < kSrcW; ++x) {
        j.src(x, y) = Rgb(vigra::UInt8(x), vigra::UInt8(y * 5), vigra::UInt8(x + y));
        j.mask(x, y) = (x / 300) % 3 == 0 ? 0 : 255;
      }
    return j;
  }();
  return job;
}

// Feather: a photo covering a 2000 x 1000 window, coverage and weight in ramps.
constexpr int kFW = 2000, kFH = 1000;

struct FeatherJob {
  vigra::BasicImage<Rgb> projected{kFW, kFH};
  vigra::BasicImage<vigra::UInt8> cover{kFW, kFH}, weight{kFW, kFH};
  std::vector<vigra::UInt8> projected4, weightV;
};

const FeatherJob& TheFeather() {
  static const FeatherJob job = [] {
    FeatherJob j;
    j.projected4.resize(std::size_t(kFW) * kFH * 4);
    j.weightV.resize(std::size_t(kFW) * kFH);
    for (int y = 0; y < kFH; ++y)
      for (int x = 0; x < kFW; ++x) {
        const std::size_t o = std::size_t(y) * kFW + x;
        j.projected(x, y) = Rgb(vigra::UInt8(x), vigra::UInt8(y), vigra::UInt8(x ^ y));
        j.cover(x, y) = x < 40 ? 0 : 255;
        j.weight(x, y) = vigra::UInt8((x * 255) / kFW);
        for (int c = 0; c < 3; ++c) j.projected4[o * 4 + c] = j.projected(x, y)[c];
        j.projected4[o * 4 + 3] = j.cover(x, y);
        j.weightV[o] = j.weight(x, y);
      }
    return j;
  }();
  return job;
}

// ---- Device helpers ----

// A program's binary for the bench device; null (with the reason in `error`) when it fails.
std::unique_ptr<OCLProgramSource> BuildStrip(VQ::Ocl::StripProgram p) {
  auto s = std::make_unique<OCLProgramSource>();
  s->cacheName = VQ::Ocl::StripProgramCacheName(p);
  s->sourceText = VQ::Ocl::StripProgramText(p);
  BenchDevice& d = TheBenchDevice();
  if (!s->LoadOrBuildBinaryFromText(d.cacheFolder, d.env.get(), false)) return nullptr;
  return s;
}

struct Enciphered {
  std::unique_ptr<char[]> text;
  OCLProgramSource source;
};

std::unique_ptr<Enciphered> BuildEnciphered(const char* file, const char* cacheName) {
  auto e = std::make_unique<Enciphered>();
  std::size_t length = 0;
  e->text = LoadEncryptedKernelFile(std::string(VQ_GPU_KERNEL_DIR) + file, &length);
  if (!e->text) return nullptr;
  e->source.cacheName = cacheName;
  e->source.outsideSource = e->text.get();
  e->source.outsideSourceLength = length;
  BenchDevice& d = TheBenchDevice();
  if (!e->source.LoadOrBuildBinary(d.cacheFolder, d.env.get(), false)) return nullptr;
  return e;
}

// A device buffer holding `bytes` bytes of `data` (zeros when null).
VQ::Ocl::ClMem Buffer(std::size_t bytes, const void* data = nullptr) {
  OCLGPUEnv* env = TheBenchDevice().env.get();
  bool ok = false;
  VQ::Ocl::ClMem m(env->CreateBuffer(CL_MEM_READ_WRITE, bytes, ok));
  if (!ok) return m;
  std::vector<unsigned char> zeros;
  if (!data) {
    zeros.assign(bytes, 0);
    data = zeros.data();
  }
  env->WriteBuffer(env->GetCommandQueue(0), m.get(), CL_TRUE, 0, bytes, data, 0, nullptr, nullptr);
  return m;
}

bool DeviceReady(benchmark::State& state) {
  if (!TheBenchDevice().env) {
    state.SkipWithError(TheBenchDevice().error.c_str());
    return false;
  }
  return true;
}

// Runs `run` (a wrapper run) and waits for the queue each iteration.
template <class W, class F>
void TimeKernel(benchmark::State& state, W& k, F run, int64_t pixels) {
  OCLGPUEnv* env = TheBenchDevice().env.get();
  k.SetCommandQueue(env->GetCommandQueue(0));
  k.SetEvents(nullptr, 0, nullptr);
  if (!k.Build() || run() != 0.0f) {
    state.SkipWithError("the kernel does not run");
    return;
  }
  VQ::Ocl::Cl().Finish(env->GetCommandQueue(0));
  for (auto _ : state) {
    run();
    VQ::Ocl::Cl().Finish(env->GetCommandQueue(0));
  }
  state.SetItemsProcessed(state.iterations() * pixels);
}

// ---- Projection ----

void BM_GpuStripProjection(benchmark::State& state) {
  if (!DeviceReady(state)) return;
  const ProjectionJob& j = TheProjection();
  auto program = BuildStrip(VQ::Ocl::StripProgram::kProjection);
  if (!program) return state.SkipWithError("the projection program does not build");
  const int w = j.rect.x1 - j.rect.x0 + 1, h = j.rect.y1 - j.rect.y0 + 1;
  auto src = Buffer(std::size_t(j.image.width()) * j.image.height() * 3, j.image.data());
  auto srcMask = Buffer(1);
  auto rec = Buffer(sizeof j.record, &j.record);
  auto crop = Buffer(sizeof j.crop, &j.crop);
  const int32_t roiV[4] = {j.rect.x0, j.rect.y0, j.rect.x1, j.rect.y1};
  auto roi = Buffer(sizeof roiV, roiV);
  auto des = Buffer(std::size_t(j.crop.width) * h * 3);
  auto desMask = Buffer(std::size_t(j.crop.width) * h);
  ProjBlockImageKernel k(TheBenchDevice().env.get(), 8, program->binary.get(),
                         std::size_t(program->binarySize));
  TimeKernel(
      state, k,
      [&] {
        return k.Run(des.get(), desMask.get(), src.get(), srcMask.get(), rec.get(), crop.get(),
                     roi.get(), j.photo, 0, 0, 4000, 2000, w, h, 0, 1.0f, 1.0f, 1.0f);
      },
      int64_t(w) * h);
  k.Release();
}

void BM_CpuStripProjection(benchmark::State& state) {
  const ProjectionJob& j = TheProjection();
  const int h = j.rect.y1 - j.rect.y0 + 1;
  vigra::BasicImage<Rgb> strip(j.crop.width, h);
  vigra::BasicImage<vigra::UInt8> mask(j.crop.width, h);
  omp_set_num_threads(kThreads);
  for (auto _ : state) {
    ProjectPhotoIntoStrip<vigra::UInt8>(j.image.upperLeft(), j.image.lowerRight(),
                                        VQ::Render::ConstMemIter<vigra::UInt8>(), strip.upperLeft(),
                                        mask.upperLeft(), j.proj, j.photo, j.crop, j.rect, 0, false,
                                        1.0f, 1.0f, 1.0f);
    benchmark::DoNotOptimize(strip.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(j.crop.width) * h);
}

// ---- Strip image reduction ----

void BM_GpuStripImageReduce(benchmark::State& state) {
  if (!DeviceReady(state)) return;
  const ReduceJob& j = TheReduce();
  auto program = BuildStrip(VQ::Ocl::StripProgram::kImageDownSample);
  if (!program) return state.SkipWithError("the reduction program does not build");
  auto src = Buffer(std::size_t(kSrcW) * kSrcRows * 3, j.src.data());
  auto mask = Buffer(std::size_t(kSrcW) * kSrcRows, j.mask.data());
  auto des = Buffer(std::size_t(kDesW) * kDesRows * 3);
  auto desMask = Buffer(std::size_t(kDesW) * kDesRows);
  GaussianDownSampleImageBlockWiseKernel k(TheBenchDevice().env.get(), 8, program->binary.get(),
                                           std::size_t(program->binarySize));
  TimeKernel(
      state, k,
      [&] {
        return k.Run(src.get(), mask.get(), des.get(), desMask.get(), kSrcW, kSrcRows, kDesW,
                     kDesRows, kSrcW, kDesW, kSrcTop, kDesTop, true);
      },
      int64_t(kDesW) * kDesRows);
  k.Release();
}

void BM_CpuStripImageReduce(benchmark::State& state) {
  const ReduceJob& j = TheReduce();
  vigra::BasicImage<Rgb> des(kDesW, kDesRows);
  vigra::BasicImage<vigra::UInt8> desMask(kDesW, kDesRows);
  omp_set_num_threads(kThreads);
  for (auto _ : state) {
    GaussianDownSampleImageStrip<vigra::UInt8>(j.src.upperLeft(), j.mask.upperLeft(),
                                               des.upperLeft(), desMask.upperLeft(), kSrcW,
                                               kSrcRows, kDesW, kDesRows, kSrcTop, kDesTop, true);
    benchmark::DoNotOptimize(des.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kDesW) * kDesRows);
}

// ---- Feather accumulation ----

void BM_GpuFeatherAccumulate(benchmark::State& state) {
  if (!DeviceReady(state)) return;
  const FeatherJob& j = TheFeather();
  auto program = BuildEnciphered(VQ::Ocl::kBlockPyramidFile, VQ::Ocl::kPyramidCacheName);
  if (!program) return state.SkipWithError("the pyramid program does not build");
  auto proj = Buffer(j.projected4.size(), j.projected4.data());
  auto weight = Buffer(j.weightV.size(), j.weightV.data());
  auto accum = Buffer(std::size_t(kFW) * kFH * 4 * sizeof(vigra::UInt16));
  FeatherBlendAccumKernel k(TheBenchDevice().env.get(), 8, program->source.binary.get(),
                            std::size_t(program->source.binarySize));
  TimeKernel(
      state, k,
      [&] {
        return k.Run(proj.get(), accum.get(), weight.get(), kFW, kFH, 0, 0, kFW - 1, kFH - 1);
      },
      int64_t(kFW) * kFH);
  k.Release();
}

void BM_CpuFeatherAccumulate(benchmark::State& state) {
  const FeatherJob& j = TheFeather();
  vigra::BasicImage<vigra::UInt16> weightSum(kFW, kFH);
  vigra::BasicImage<vigra::RGBValue<vigra::UInt16>> sums(kFW, kFH);
  omp_set_num_threads(kThreads);
  for (auto _ : state) {
    VigraPanoRender::FeatherAccumulate<vigra::UInt8, vigra::UInt16>(
        j.projected, j.cover, j.weight, weightSum, sums, 0, 0, kFW - 1, kFH - 1);
    benchmark::DoNotOptimize(sums.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kFW) * kFH);
}

BENCHMARK(BM_GpuStripProjection)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpuStripProjection)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GpuStripImageReduce)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpuStripImageReduce)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GpuFeatherAccumulate)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpuFeatherAccumulate)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return BenchMain(argc, argv); }
