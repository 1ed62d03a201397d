// The child of the strip-wise executor's memory test (cpu_bw_executor_test.cpp), run in a process
// of its own so that nothing the other tests allocated counts: renders an 8000 x 4000 panorama of
// six photos strip-wise under a 64 MiB cached-image budget with a 5 MiB strip budget, and prints
//   ok=1 peak_kib=K strips_bytes=S
// as its last line: the peak resident memory of the render (VmHWM, reset before it) and the bytes
// of the executor's strips and collapse buffers.
#include <cmath>
#include <cstdio>

#include "cached_file_image/cfimage_manager.h"
#include "platform/tempdir.h"
#include "render/executors/cpu/cpu_bw_executor.h"
#include "support/process_memory.h"
#include "tests/render/support/exec_test_support.h"

namespace {

int Run() {
  using T = vigra::UInt8;
  auto& manager = CFImageManager::Instance();
  if (!manager.SetMemoryBudget(64ll << 20) || !manager.Reset()) return 2;
  VQ::Test::Exec::SceneJob<T> job(8000, 4000);
  for (int i = 0; i < 6; ++i) job.AddPhoto(-150.0 + 60 * i, 0, 70, 1600, 1200);
  job.SplitMasks(
      [](double lon, double) { return std::min(5, static_cast<int>((lon + 180) / 60)); });
  PanoDirector<T> director = job.MakeDirector(nullptr, kRenderModeCpuStrips);
  if (!director.Initialize()) return 3;
  director.cpuBlockMB = 5;
  VigraPanoRender::CachedCPUBWPanoCreationExecutor<T> executor(&director, &job.pano.image,
                                                               &job.pano.alpha, nullptr);
  VQ::Test::ResetPeakResident();
  const bool ok = executor.initialize() && executor.execute();
  const long peak = VQ::Test::PeakResidentKiB();
  const long long w = 8000, k = executor.BlockLines(), u = executor.UpLines();
  const long long strips = w * k * 5 + w * u * 12 + w * k * 6 + (w / 2) * (k / 2 + 5) * 6;
  std::printf("\nok=%d peak_kib=%ld strips_bytes=%lld\n", ok ? 1 : 0, peak, strips);
  return ok ? 0 : 1;
}

}  // namespace

int main() {
  const int status = Run();
  VQ::Platform::RemoveProgramTempDir();
  return status;
}
