// The panorama project's heavy file work, on inputs the program makes itself in a private temp
// folder (nothing is read from outside):
//  - BM_ImportPanorama16: LoadPanoJob on a 16000 x 8000 16-bit RGB TIFF (uncompressed, in the
//    page cache), run on this thread as an executer would. Throughput of the pixel bytes
//    (goal >= 200 MB/s) and peak resident memory, VmHWM reset before the run (goal <= the
//    cached-image budget + 64 MiB). The run checks the completion event, the cache file's
//    length and sample pixels.
//  - BM_SaveReopenProject: SavePanoProject + OpenPanoProject of that size of cache against two
//    runs of `cp` (the save copies the cache into the data folder, the reopen copies it out
//    again); goal: within 1.3 times cp. reopen_apart_ms: the reopen as ReadPanoProject, then
//    RestorePanoCache (the copy not beside the reading). The save is crash-safe, so its
//    copy must reach the disk before it ends: the same two runs with `sync` of the first copy
//    between them are the like-for-like figure. Each side runs twice after a sync, the faster
//    run counts. Checks the restored cache byte for byte against the original. Then a second
//    save of the project whose cache did not change (resave_ms), checked against the cache.
//  - BM_TripodFaceIo: the floor-face read and write-back of the tripod removal on a 16-bit cube
//    strip of face 4000, through the raw rectangle functions the document uses; the bytes the
//    process reads and writes (/proc/self/io rchar, wchar) must be F x F x 3 x 2 each way, and
//    nothing is written while reading nor read while writing.
// Every check that fails ends its run with an error and the program with status 1; goals are
// reported as counters (1 met, 0 missed), not failed, since a loaded machine misses them.
// --small makes the inputs small (1600 x 800, face 200) for the CI smoke run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <wx/event.h>
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/peak_rss.h"
#include "bench/support/run_errors.h"
#include "cached_file_image/cfimage_manager.h"
#include "platform/files.h"
#include "platform/tempdir.h"
#include "scubicsphere/raw_cache.h"
#include "velquin/events/job_events.h"
#include "velquin/loadpanojob/load_pano_job.h"
#include "velquin/panoproject/pano_project_file.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
typedef vigra::RGBValue<unsigned short> RGB16;

int g_width = 16000;  // the panorama; its height is half of it
int g_face = 4000;    // the cube face of the tripod run
std::string g_dir;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The synthetic panorama's channel c at (x, y); cheap to make and to check.
unsigned short Sample(std::int64_t x, std::int64_t y, int c) {
  return static_cast<unsigned short>(x * 7 + y * 13 + c * 1000);
}

bool MakeTiff16(const std::string& path, int w, int h) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  const int rows = 16;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
  std::vector<unsigned short> strip(static_cast<std::size_t>(w) * 3 * rows);
  bool ok = true;
  for (int y0 = 0; ok && y0 < h; y0 += rows) {
    const int n = std::min(rows, h - y0);
    for (int r = 0; r < n; ++r)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c)
          strip[(static_cast<std::size_t>(r) * w + x) * 3 + c] = Sample(x, y0 + r, c);
    const tmsize_t bytes = static_cast<tmsize_t>(n) * w * 6;
    ok = TIFFWriteEncodedStrip(tif, y0 / rows, strip.data(), bytes) == bytes;
  }
  TIFFClose(tif);
  return ok;
}

// A headerless 16-bit raw file of w x h pixels holding the pattern.
bool MakeRaw16(const std::string& path, int w, int h) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<unsigned short> row(static_cast<std::size_t>(w) * 3);
  for (int y = 0; out && y < h; ++y) {
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(x) * 3 + c] = Sample(x, y, c);
    out.write(reinterpret_cast<const char*>(row.data()),
              static_cast<std::streamsize>(row.size() * 2));
  }
  return static_cast<bool>(out.flush());
}

std::int64_t FileLength(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// True when the raw file's pixels at a few places (corners, middle) hold the pattern.
bool RawHoldsPattern(const std::string& path, int w, int h) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  const int xs[] = {0, w / 2 + 1, w - 1}, ys[] = {0, h / 3, h - 1};
  for (int y : ys)
    for (int x : xs) {
      unsigned char p[6];
      const off_t at = (static_cast<off_t>(y) * w + x) * 6;
      ok = ok && ::pread(fd, p, 6, at) == 6;
      for (int c = 0; ok && c < 3; ++c) ok = (p[2 * c] | p[2 * c + 1] << 8) == Sample(x, y, c);
    }
  ::close(fd);
  return ok;
}

bool SameFiles(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  std::vector<char> ba(1 << 20), bb(1 << 20);
  while (fa && fb) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    if (fa.gcount() != fb.gcount() ||
        !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin()))
      return false;
  }
  return fa.eof() && fb.eof();
}

// Keeps the import's completion event.
class Receiver : public wxEvtHandler {
 public:
  bool TryBefore(wxEvent& event) override {
    if (event.GetEventType() == vqEVT_LOAD_PANO_OVER)
      over.reset(static_cast<vqLoadPanoOverEvent*>(event.Clone()));
    return true;
  }
  std::unique_ptr<vqLoadPanoOverEvent> over;
};

void BM_ImportPanorama16(benchmark::State& state) {
  const int w = g_width, h = w / 2;
  const std::string tiff = g_dir + "/import.tif", cache = g_dir + "/import-cache";
  if (!MakeTiff16(tiff, w, h)) return state.SkipWithError("cannot write the input TIFF");
  if (!VQ::Platform::EnsurePrivateDir(cache)) return state.SkipWithError("no cache folder");
  const double bytes = double(w) * h * 6;
  for (auto _ : state) {
    Receiver receiver;
    velquin::LoadPanoJob job(wxString::FromUTF8(tiff), wxString::FromUTF8(cache),
                             wxString::FromUTF8(g_dir + "/pano.tif"), &receiver, "", -1);
    VQ::Bench::ResetPeakRss();
    const auto t0 = Clock::now();
    job.execute();
    const double s = Seconds(t0);
    state.SetIterationTime(s);
    const double peak = double(VQ::Bench::PeakRss());
    receiver.ProcessPendingEvents();
    const double budget = double(CFImageManager::Instance().MemoryBudget());
    state.counters["MB_per_s"] = bytes / s / 1e6;
    state.counters["peak_rss_MiB"] = peak / (1 << 20);
    state.counters["budget_MiB"] = budget / (1 << 20);
    state.counters["speed_goal_met"] = bytes / s >= 200e6;
    state.counters["rss_goal_met"] = peak <= budget + 64.0 * (1 << 20);
    const vqLoadPanoOverEvent* over = receiver.over.get();
    if (!over) return state.SkipWithError("no completion event");
    if (over->Result != 0)
      return state.SkipWithError(("import failed: " + over->Message.utf8_string()).c_str());
    const std::string raw = over->CachePath.utf8_string();
    const bool ok = over->BitDepth == 16 && over->Width == w && over->Height == h &&
                    FileLength(raw) == std::int64_t(w) * h * 6 && RawHoldsPattern(raw, w, h);
    ::unlink(raw.c_str());
    if (!ok) return state.SkipWithError("the cache file does not hold the panorama");
  }
  ::unlink(tiff.c_str());
}
BENCHMARK(BM_ImportPanorama16)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Runs `program -- args...` ("cp", "sync"); true on exit status 0.
bool Run(const char* program, const std::string& a, const std::string& b = "") {
  const char* argv[] = {program, "--", a.c_str(), b.empty() ? nullptr : b.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
    return false;
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_SaveReopenProject(benchmark::State& state) {
  const int w = g_width, h = w / 2;
  const std::string work = g_dir + "/project";
  const std::string temp = work + "/_pimport_tif_1", restored = work + "/restored";
  if (!VQ::Platform::EnsurePrivateDir(restored) || !MakeRaw16(temp, w, h))
    return state.SkipWithError("cannot write the cache file");
  velquin::PanoProjectData data;
  data.Source = wxString::FromUTF8(g_dir + "/import.tif");
  data.Temp = wxString::FromUTF8(temp);
  data.Width = data.LastWidth = w;
  data.Height = data.LastHeight = h;
  data.ClipWidth = w;
  data.ClipHeight = h;
  data.HFov = 360;
  data.Bit = 16;
  // The preview the import makes for this size (at most 2^23 pixels, 2:1 kept).
  const int ph = std::min(h, 2048), pw = 2 * ph;
  data.Preview = wxImage(pw, ph);
  unsigned char* p = data.Preview.GetData();
  for (std::size_t i = 0; i < std::size_t(pw) * ph * 3; ++i)
    p[i] = static_cast<unsigned char>(i * 31 / 7);
  const std::string project = work + "/pano.vqp";
  const std::string folder = velquin::PanoProjectDataFolder(project);
  const wxString product = "Velquin", version = "10.03", build = "1";
  for (auto _ : state) {
    double project_s = 1e30, cp_s = 1e30, durable_s = 1e30, save_s = 0, reopen_s = 0;
    double resave_s = 1e30, apart_s = 1e30;
    for (int round = 0; round < 2; ++round) {
      // The project's way: save, then open (read and restore a fresh cache copy).
      VQ::Platform::RemoveTree(folder);
      ::unlink(project.c_str());
      ::sync();
      auto t0 = Clock::now();
      std::string error, refusal;
      if (!velquin::SavePanoProject(data, project, product, version, build, nullptr, error))
        return state.SkipWithError(("save failed: " + error).c_str());
      const double saved = Seconds(t0);
      velquin::PanoProjectData back;
      wxString cache, problem;
      if (velquin::OpenPanoProject(project, product, version, wxString::FromUTF8(restored), back,
                                   cache, problem, refusal) != velquin::PanoProjectRead::kOk)
        return state.SkipWithError(("reopen failed: " + refusal).c_str());
      const double total = Seconds(t0);
      if (total < project_s) {
        project_s = total;
        save_s = saved;
        reopen_s = total - saved;
      }
      if (cache.empty())
        return state.SkipWithError(
            ("the cache was not restored: " + problem.utf8_string()).c_str());
      bool same = SameFiles(temp, cache.utf8_string()) && back.Preview.IsOk();
      ::unlink(cache.utf8_string().c_str());
      if (!same) return state.SkipWithError("the reopened project differs from the saved one");
      // The same reopen with the copy after the reading, one step after the other.
      velquin::PanoProjectData apart;
      t0 = Clock::now();
      if (velquin::ReadPanoProject(project, product, version, apart, refusal) !=
          velquin::PanoProjectRead::kOk)
        return state.SkipWithError(("reopen failed: " + refusal).c_str());
      cache = velquin::RestorePanoCache(folder, apart.Temp, wxString::FromUTF8(restored));
      apart_s = std::min(apart_s, Seconds(t0));
      same = !cache.empty() && SameFiles(temp, cache.utf8_string()) && apart.Preview.IsOk();
      ::unlink(cache.utf8_string().c_str());
      if (!same) return state.SkipWithError("the reopened project differs from the saved one");
      // A save after a change that left the cache as it was (the north moved).
      data.NorthPan = round + 1;
      t0 = Clock::now();
      if (!velquin::SavePanoProject(data, project, product, version, build, nullptr, error))
        return state.SkipWithError(("second save failed: " + error).c_str());
      resave_s = std::min(resave_s, Seconds(t0));
      if (!SameFiles(temp, folder + "/pano/_pimport_tif_1"))
        return state.SkipWithError("the second save's cache copy differs from the cache");

      // cp's way: the same two copies; and with the first copy on the disk before the second
      // begins, as a crash-safe save must have it.
      const std::string a = work + "/cp-a", b = work + "/cp-b";
      for (const bool durable : {false, true}) {
        ::sync();  // each side starts without the other's writes pending
        t0 = Clock::now();
        const bool copied = Run("cp", temp, a) && (!durable || Run("sync", a)) && Run("cp", a, b);
        double& best = durable ? durable_s : cp_s;
        best = std::min(best, Seconds(t0));
        const bool cp_same = copied && FileLength(b) == FileLength(temp);
        ::unlink(a.c_str());
        ::unlink(b.c_str());
        if (!cp_same) return state.SkipWithError("cp failed");
      }
      ::sync();
    }
    state.SetIterationTime(project_s);
    state.counters["project_ms"] = project_s * 1e3;
    state.counters["save_ms"] = save_s * 1e3;
    state.counters["reopen_ms"] = reopen_s * 1e3;
    state.counters["reopen_apart_ms"] = apart_s * 1e3;
    state.counters["cp_ms"] = cp_s * 1e3;
    state.counters["cp_sync_ms"] = durable_s * 1e3;
    state.counters["ratio"] = project_s / cp_s;
    state.counters["ratio_to_cp_sync"] = project_s / durable_s;
    state.counters["resave_ms"] = resave_s * 1e3;
    state.counters["goal_met"] = project_s <= 1.3 * cp_s;
  }
  VQ::Platform::RemoveTree(work);
}
BENCHMARK(BM_SaveReopenProject)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

struct IoCounts {
  std::int64_t rchar = -1, wchar = -1;
};

IoCounts ReadIo() {
  IoCounts io;
  std::ifstream in("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  while (in >> key >> value) {
    if (key == "rchar:") io.rchar = value;
    if (key == "wchar:") io.wchar = value;
  }
  return io;
}

void BM_TripodFaceIo(benchmark::State& state) {
  const int f = g_face;
  const std::string strip = g_dir + "/strip.raw";
  if (!MakeRaw16(strip, 6 * f, f)) return state.SkipWithError("cannot write the cube strip");
  const wxString path = wxString::FromUTF8(strip);
  const std::int64_t face_bytes = std::int64_t(f) * f * 3 * 2;
  for (auto _ : state) {
    // Reading the counters reads a file too: what one reading adds is measured and taken off.
    const IoCounts c0 = ReadIo(), c1 = ReadIo();
    if (c0.rchar < 0 || c0.wchar < 0) return state.SkipWithError("/proc/self/io unreadable");
    const std::int64_t own = c1.rchar - c0.rchar;
    vigra::CachedFileImage<RGB16> face(f, f);
    const auto t0 = Clock::now();
    ReadRawRoiRGB16(path, 6 * f, f, wxRect(5 * f, 0, f, f), face);
    const double read_s = Seconds(t0);
    const IoCounts c2 = ReadIo();
    // The tripod's patch: a square in the middle of the face.
    for (int y = f / 3; y < 2 * f / 3; ++y)
      for (int x = f / 3; x < 2 * f / 3; ++x) face.PixelRef(x, y) = RGB16(65535, 65535, 65535);
    const IoCounts c3 = ReadIo();
    const auto t1 = Clock::now();
    WriteRawRoiRGB16(face, path, 6 * f, f, wxPoint(5 * f, 0));
    const double write_s = Seconds(t1);
    const IoCounts c4 = ReadIo();
    state.SetIterationTime(read_s + write_s);
    const std::int64_t read_in = c2.rchar - c1.rchar - own, read_out = c2.wchar - c1.wchar;
    const std::int64_t write_in = c4.rchar - c3.rchar - own, write_out = c4.wchar - c3.wchar;
    state.counters["face_MB"] = double(face_bytes) / 1e6;
    state.counters["read_MB"] = double(read_in) / 1e6;
    state.counters["written_MB"] = double(write_out) / 1e6;
    state.counters["read_MB_per_s"] = double(face_bytes) / read_s / 1e6;
    state.counters["write_MB_per_s"] = double(face_bytes) / write_s / 1e6;
    if (read_in != face_bytes || write_out != face_bytes || read_out != 0 || write_in != 0) {
      std::ostringstream why;
      why << "face of " << face_bytes << " bytes: read moved " << read_in << " in, " << read_out
          << " out; write moved " << write_in << " in, " << write_out << " out";
      return state.SkipWithError(why.str().c_str());
    }
    // The face is back in place: the patch at the face's centre, the pattern beside it.
    vigra::CachedFileImage<RGB16> back(1, 1);
    ReadRawRoiRGB16(path, 6 * f, f, wxRect(5 * f + f / 2, f / 2, 1, 1), back);
    vigra::CachedFileImage<RGB16> before(1, 1);
    ReadRawRoiRGB16(path, 6 * f, f, wxRect(5 * f - 1, f / 2, 1, 1), before);
    if (back.PixelRef(0, 0) != RGB16(65535, 65535, 65535) ||
        before.PixelRef(0, 0) != RGB16(Sample(5 * f - 1, f / 2, 0), Sample(5 * f - 1, f / 2, 1),
                                       Sample(5 * f - 1, f / 2, 2)) ||
        FileLength(strip) != 6 * face_bytes)
      return state.SkipWithError("the face was not written back in place");
  }
  ::unlink(strip.c_str());
}
BENCHMARK(BM_TripodFaceIo)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small") == 0) {
      g_width = 1600;
      g_face = 200;
    } else {
      args.push_back(argv[i]);
    }
  }
  int n = static_cast<int>(args.size());
  wxInitializer init;
  if (!init.IsOk()) return 2;
  wxInitAllImageHandlers();
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;
  const char* tmp = std::getenv("TMPDIR");
  g_dir = VQ::Platform::MakePrivateDir(tmp && *tmp ? tmp : "/tmp", "vqbench-pano-");
  if (g_dir.empty()) return 2;
  const int status = VQ::Bench::RunBenchmarksFailingOnErrors();
  benchmark::Shutdown();
  VQ::Platform::RemoveTree(g_dir);
  VQ::Platform::RemoveProgramTempDir();
  return status;
}
