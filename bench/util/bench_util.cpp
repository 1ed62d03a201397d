// Project-file cipher and SHA-1 throughput.
#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "util/computeexpressions.h"
#include "util/sha1.h"

namespace {

// 10,485,760 bytes, which is 8 * 1,310,720, so the text fills whole 8-byte units.
constexpr std::size_t kFileBytes = 10 * 1024 * 1024;

// The fixed seed gives the same text on each call, so runs work on equal input.
std::string RandomText(std::size_t n) {
  std::mt19937 rng(3);
  std::string s(n, ' ');
  for (char& c : s) c = static_cast<char>('a' + rng() % 26);
  return s;
}

bool WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
  return static_cast<bool>(out);
}

// A stream that only counts what it is given.
class CountingBuf : public std::streambuf {
 public:
  std::size_t count = 0;

 protected:
  // Block writes arrive here and single characters in overflow. No put area is ever set, so
  // nothing is buffered uncounted, and both must add to count for the total to be right.
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count += static_cast<std::size_t>(n);
    return n;
  }
  int_type overflow(int_type c) override {
    ++count;
    return c;
  }
};

void BM_EncipherDecipher10MB(benchmark::State& state) {
  const char* base = std::getenv("TMPDIR");
  const std::string dir = VQ::Platform::MakePrivateDir(base && *base ? base : "/tmp", "vqbench-");
  if (dir.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = dir + "/project.vqp";
  const std::string plain = RandomText(kFileBytes);
  const wxString wpath = wxString::FromUTF8(path.c_str());
  std::ostringstream check;
  // The contents are compared once, before timing starts. The decrypted text goes to a stream, so
  // the file itself stays enciphered for the loop below.
  if (!WriteFile(path, plain) || !VQ::Util::Encrypt(wpath) ||
      !VQ::Util::DecryptFile(wpath, check) || check.str() != plain) {
    state.SkipWithError("round trip failed");
    VQ::Platform::RemoveTree(dir);
    return;
  }
  for (auto _ : state) {
    // The file is enciphered again each time; its length stays a multiple of 8.
    CountingBuf sink;
    std::ostream out(&sink);
    const bool ok = VQ::Util::Encrypt(wpath) && VQ::Util::DecryptFile(wpath, out);
    // From here on, deciphering yields the previous pass's enciphered bytes, not the plain text,
    // so only the length can be checked.
    if (!ok || sink.count != kFileBytes) {
      state.SkipWithError("cipher failed");
      // Leaves the loop instead of returning, so that the folder is still removed below.
      break;
    }
  }
  // Each pass handles the file twice, once in each direction: 2 * 10,485,760 = 20,971,520 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFileBytes * 2);
  VQ::Platform::RemoveTree(dir);
}
BENCHMARK(BM_EncipherDecipher10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha1(benchmark::State& state) {
  const std::string data(static_cast<std::size_t>(state.range(0)), 'a');
  // Each call starts a fresh context. The result is built with an explicit length because a digest
  // may contain zero bytes.
  auto digest = [&data] {
    VQ::Util::Sha1Context ctx;
    ctx.Init();
    ctx.Update(data.data(), static_cast<int>(data.size()));
    unsigned char out[20];
    ctx.Final(out);
    return std::string(reinterpret_cast<char*>(out), 20);
  };
  // Only the 1,000,000-byte run is compared with a known digest; the 64-byte run is timed
  // unchecked.
  if (state.range(0) == 1000000) {
    static const unsigned char want[20] = {0x34, 0xaa, 0x97, 0x3c, 0xd4, 0xc4, 0xda,
                                           0xa4, 0xf6, 0x1e, 0xeb, 0x2b, 0xdb, 0xad,
                                           0x27, 0x31, 0x65, 0x34, 0x01, 0x6f};
    if (digest() != std::string(reinterpret_cast<const char*>(want), 20)) {
      state.SkipWithError("wrong digest");
      return;
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(digest());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha1)->Arg(64)->Arg(1000000);

}  // namespace

// init stays alive until main returns, so the library is up while the benchmarks use wxString. A
// benchmark that ends in SkipWithError still leaves the exit status at 0.
int main(int argc, char** argv) {
  wxInitializer init;
  if (!init.IsOk()) return 2;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
