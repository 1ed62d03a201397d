// An image upload to the loopback server through the HTTP client the share flow uses: its
// time beside curl's multipart upload of the same file to the same server in the same run,
// the memory it takes beyond what the process held before (at most 1.2 times the file), and
// how soon a cancel stops the send (within one chunk). Run errors and broken bounds exit 1;
// times are reported, not judged.
//
//   bench_http_upload [--size-mib N] [--runs N] [--curl PROGRAM]
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "bench/support/peak_rss.h"
#include "support/child_process.h"
#include "support/loopback_http.h"
#include "support/temp_dir.h"
#include "velquin/http/pano_share.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

struct Options {
  long size_mib = 100;
  int runs = 3;
  std::string curl = "curl";
};

// Refuses unknown options, an option with no value after it and numbers out of range. Text without
// a leading number parses as 0, which the lower bounds turn away. Fields set before a refusal stay
// changed, so the caller must drop `o` on false.
bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--size-mib" && has_value) {
      o.size_mib = std::strtol(argv[++i], nullptr, 10);
      if (o.size_mib < 1 || o.size_mib > 4096) return false;
    } else if (a == "--runs" && has_value) {
      o.runs = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
      if (o.runs < 1 || o.runs > 100) return false;
    } else if (a == "--curl" && has_value) {
      o.curl = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

// Runs the event loop until `pred` holds or `ms` pass.
bool PumpUntil(const std::function<bool()>& pred, int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  // The condition is tested before the clock, so one that already holds succeeds even with `ms` at
  // 0. Each pass waits up to 5 ms for an event and then handles the queued ones, since the
  // conditions depend on socket events or on flags set by another thread.
  while (!pred()) {
    if (Clock::now() >= deadline) return false;
    if (loop) loop->DispatchTimeout(5);
    wxTheApp->ProcessPendingEvents();
  }
  return true;
}

// Runs PanoShare::SendRequest on a worker thread while the main thread pumps events. `progress` is
// shared under `mutex`, and `cancel` and `finished` are atomic; `sent`, `cancelled` and
// `stopped_at` are plain fields that the main thread must read after Wait() and not before.
class Sender : public PostJob {
 public:
  explicit Sender(PanoShare& share) : share_(share) {}
  bool IsCancelled() override {
    if (!cancel) return false;
    // Stamped where the sender learns of the cancel, so the measured delay leaves out the
    // unwinding and the thread's end.
    stopped_at = Clock::now();
    return true;
  }
  void SetProgress(int percent) override {
    std::lock_guard<std::mutex> hold(mutex);
    progress.push_back(percent);
  }
  ExitCode Entry() override {
    try {
      sent = share_.SendRequest(this);
    } catch (const PostCancelException&) {
      cancelled = true;
    }
    // Set last, on the cancelled path too, so the main thread cannot see it before the outcome is
    // stored.
    finished = true;
    return nullptr;
  }

  std::atomic<bool> cancel{false};
  std::atomic<bool> finished{false};
  bool sent = false;
  bool cancelled = false;
  Clock::time_point stopped_at;
  std::mutex mutex;
  std::vector<int> progress;

 private:
  PanoShare& share_;
};

struct Upload {
  bool ok = false;
  double seconds = 0;
  std::size_t reports_at_cancel = 0;
  std::size_t reports = 0;
  double cancel_to_stop_ms = -1;
};

// One upload through PanoShare; with `cancel_at` (a percent) it is cancelled there.
Upload UploadWithClient(int port, const std::string& path, const std::string& target,
                        int cancel_at = -1) {
  Upload out;
  const Clock::time_point start = Clock::now();
  PanoShare share("127.0.0.1", port);
  if (!share.SetMultipartFile(wxString::FromUTF8(path))) {
    std::fprintf(stderr, "the file could not be read\n");
    return out;
  }
  share.SetRequestLine(wxString::FromUTF8(target), "POST");
  wxEvtHandler events;
  bool connected = false, lost = false;
  events.Bind(wxEVT_SOCKET, [&](wxSocketEvent& e) {
    if (e.GetSocketEvent() == wxSOCKET_CONNECTION) connected = true;
    if (e.GetSocketEvent() == wxSOCKET_LOST) lost = true;
    if (e.GetSocketEvent() == wxSOCKET_INPUT || e.GetSocketEvent() == wxSOCKET_LOST) {
      share.ReadResponse();
    }
  });
  // `events` is declared after `share` and so is destroyed first; each return from here on
  // detaches it beforehand.
  share.SetEventHandler(events, 1);
  share.ConnectToServer();
  // `lost` ends the wait early instead of letting a failed connection use up the 10 seconds; the
  // second test then tells failure from success.
  if (!PumpUntil([&] { return connected || lost; }, 10000) || !connected) {
    std::fprintf(stderr, "no connection to the loopback server\n");
    share.ClearEventHandler();
    return out;
  }
  Sender sender(share);
  if (sender.Run() != wxTHREAD_NO_ERROR) {
    share.ClearEventHandler();
    return out;
  }
  Clock::time_point cancelled_at;
  if (cancel_at >= 0) {
    PumpUntil(
        [&] {
          std::lock_guard<std::mutex> hold(sender.mutex);
          return !sender.progress.empty() && sender.progress.back() >= cancel_at;
        },
        120000);
    {
      // Count and cancel under the sender's lock: a report that lands between them would
      // charge this thread's scheduling to the client.
      std::lock_guard<std::mutex> hold(sender.mutex);
      out.reports_at_cancel = sender.progress.size();
      cancelled_at = Clock::now();
      sender.cancel = true;
    }
  }
  // Keeps pumping while the sender works, so socket events are still handled; Wait() then joins
  // the thread, which makes its plain fields readable.
  PumpUntil([&] { return sender.finished.load(); }, 600000);
  sender.Wait();
  out.reports = sender.progress.size();
  if (cancel_at >= 0) {
    share.ClearEventHandler();
    // A send that completes before noticing the cancel is not `ok`, as then no stop was measured.
    out.ok = sender.cancelled;
    if (sender.cancelled) {
      out.cancel_to_stop_ms = 1000.0 * Seconds(cancelled_at, sender.stopped_at);
    }
    return out;
  }
  if (!sender.sent) {
    std::fprintf(stderr, "the send failed\n");
    share.ClearEventHandler();
    return out;
  }
  share.ReadResponse();
  const bool complete = PumpUntil([&] { return share.IsResponseComplete(); }, 30000);
  out.seconds = Seconds(start, Clock::now());
  share.ClearEventHandler();
  out.ok = complete && share.ParseResponseHeaders();
  if (!out.ok) std::fprintf(stderr, "no whole reply\n");
  return out;
}

// `program` itself when it holds a '/', else its place in PATH ("" when there is none).
std::string FindProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // `start <= size` also admits the end position, and empty entries are skipped. With PATH
  // `/a::/b` the pieces are [0,2), the empty [3,3) and [4,6); then `start` is 7, past the size of
  // 6, and the loop ends.
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

// The same file through curl's multipart upload.
Upload UploadWithCurl(const Options& o, int port, const std::string& path) {
  Upload out;
  const std::string curl = FindProgram(o.curl);
  if (curl.empty()) {
    std::fprintf(stderr, "%s not found\n", o.curl.c_str());
    return out;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/vq/upload/u/k/";
  const Clock::time_point start = Clock::now();
  // The reply body goes to /dev/null, so standard output holds just the status code and can be
  // compared with 200. The empty `Expect:` header stops curl from asking for a 100-continue before
  // it sends the body, a wait that would count against its time. Starting the process is part of
  // the time.
  const VQ::Test::ChildResult r =
      VQ::Test::RunChild({curl, "-s", "-S", "-o", "/dev/null", "-w", "%{http_code}", "-H",
                          "Expect:", "-F", "file=@" + path + ";type=image/jpeg", url},
                         {}, 600000);
  out.seconds = Seconds(start, Clock::now());
  out.ok = r.exited && r.code == 0 && r.out == "200";
  if (!out.ok) {
    std::fprintf(stderr, "curl failed (exit %d): %s%s\n", r.code, r.out.c_str(), r.err.c_str());
  }
  return out;
}

// Fills the file from a generator with a fixed seed, so the same size gives the same bytes. `hash`
// is carried from block to block into one value for the whole content. An empty result means the
// stream reported an error.
std::string WriteFile(const std::string& path, std::size_t size, std::uint64_t& hash) {
  std::ofstream out(path, std::ios::binary);
  std::vector<char> block(1 << 20);
  unsigned state = 12345;
  hash = VQ::Test::Fnv1a(nullptr, 0);
  for (std::size_t done = 0; done < size;) {
    const std::size_t n = std::min(block.size(), size - done);
    for (std::size_t i = 0; i < n; ++i) {
      state = state * 1103515245u + 12345u;
      block[i] = static_cast<char>(state >> 24);
    }
    out.write(block.data(), static_cast<std::streamsize>(n));
    hash = VQ::Test::Fnv1a(block.data(), n, hash);
    done += n;
  }
  return out ? path : std::string();
}

int RunBenchmark(const Options& o) {
  const std::size_t size = static_cast<std::size_t>(o.size_mib) << 20;
  VQ::Test::TempDir dir;
  std::uint64_t file_hash = 0;
  const std::string path = WriteFile(dir.file("share.jpg"), size, file_hash);
  if (path.empty()) {
    std::fprintf(stderr, "cannot write the test file\n");
    return 1;
  }
  VQ::Test::LoopbackHttpServer server;
  // Timed uploads are only counted (the server costs next to nothing); one more is hashed.
  VQ::Test::HttpReply reply = VQ::Test::HttpReply::Json("{\"resultCode\":12288}");
  reply.keep_body = false;
  reply.hash_body = false;
  server.Handle("POST", "/vq/upload/*", reply);
  VQ::Test::HttpReply hashed = reply;
  hashed.hash_body = true;
  server.Handle("POST", "/hashed/*", hashed);
  // The pause draws the upload out, so that the cancel at 50 percent finds a send still under way.
  VQ::Test::HttpReply slow = reply;
  slow.read_pause_ms = 1;
  server.Handle("POST", "/slow/*", slow);

  // The body PanoShare sends: the form part's head, the file, the closing line.
  const std::string head =
      std::string("--") + PanoShare::kBoundary +
      "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"share.jpg\""
      "\r\nContent-Type: image/jpeg\r\n\r\n";
  const std::string tail = std::string("\r\n--") + PanoShare::kBoundary + "--\r\n";
  const std::size_t body_size = head.size() + size + tail.size();

  bool failed = false;
  double best_client = 1e30, best_curl = 1e30;
  double growth = -1;
  for (int run = 0; run < o.runs; ++run) {
    // Reset first, so that `before` is the memory held now and not an earlier peak.
    VQ::Bench::ResetPeakRss();
    const std::int64_t before = VQ::Bench::PeakRss();
    const Upload client = UploadWithClient(server.port(), path, "/vq/upload/u/k/");
    const std::int64_t peak = VQ::Bench::PeakRss();
    const std::vector<VQ::Test::HttpRequest> requests = server.Requests();
    const bool body_right =
        !requests.empty() && requests.back().body_size == body_size && requests.back().whole;
    if (!client.ok || !body_right) {
      std::fprintf(stderr, "run %d: the client's upload did not arrive whole\n", run + 1);
      failed = true;
      break;
    }
    // Taken from the first run alone: later runs can reuse memory the process already holds and
    // would show less growth. If either reading is not positive, `growth` stays -1 and is printed
    // as unknown.
    if (run == 0 && before > 0 && peak > 0) growth = static_cast<double>(peak - before);
    best_client = std::min(best_client, client.seconds);
    const Upload curl = UploadWithCurl(o, server.port(), path);
    // curl chooses its own boundary and part headers, so the file size serves as a lower bound for
    // its body and not as an exact length.
    if (!curl.ok || server.Requests().back().body_size < size) {
      failed = true;
      break;
    }
    best_curl = std::min(best_curl, curl.seconds);
  }
  // The body's bytes are checked once, apart from the timed runs.
  if (!failed) {
    // Hashing head, file and tail in turn, each from the value before, equals hashing the joined
    // body, which therefore need not be held in memory.
    std::uint64_t expected = VQ::Test::Fnv1a(head.data(), head.size());
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    // A short last block makes read() fail but leaves gcount() above 0, so it is still hashed. For
    // 100 MiB there are 100 full reads; the next gets 0 bytes and ends the loop.
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
      expected = VQ::Test::Fnv1a(block.data(), static_cast<std::size_t>(in.gcount()), expected);
    }
    expected = VQ::Test::Fnv1a(tail.data(), tail.size(), expected);
    const Upload checked = UploadWithClient(server.port(), path, "/hashed/u/k/");
    if (!checked.ok || server.Requests().back().body_hash != expected) {
      std::fprintf(stderr, "the client's body differs from the multipart form of the file\n");
      failed = true;
    }
  }
  const Upload cancel = failed ? Upload() : UploadWithClient(server.port(), path, "/slow/u/k/", 50);
  if (failed || !cancel.ok) {
    std::fprintf(stderr, "benchmark run failed\n");
    return 1;
  }

  const double mib = static_cast<double>(o.size_mib);
  // With 51 reports at the cancel and 52 at the end this is 1, which passes; 53 would give 2 and
  // break the bound.
  const std::size_t after_cancel = cancel.reports - cancel.reports_at_cancel;
  std::printf("file                     %ld MiB\n", o.size_mib);
  std::printf("PanoShare upload         %.3f s  (%.0f MiB/s, best of %d)\n", best_client,
              mib / best_client, o.runs);
  std::printf("curl -F upload           %.3f s  (%.0f MiB/s, best of %d)\n", best_curl,
              mib / best_curl, o.runs);
  std::printf("PanoShare / curl         %.2f  (target: at most 1)\n", best_client / best_curl);
  bool within = true;
  // Growth is judged where it was measured: 110 MiB for a 100 MiB file gives 1.10 and passes, 125
  // MiB gives 1.25 and fails. An unknown value leaves `within` true.
  if (growth >= 0) {
    const double ratio = growth / static_cast<double>(size);
    std::printf("peak resident growth     %.1f MiB = %.2f x the file  (limit 1.2)\n",
                growth / 1048576.0, ratio);
    within = ratio <= 1.2;
  } else {
    std::printf("peak resident growth     unknown (no /proc/self/status)\n");
  }
  std::printf("cancel to stop           %.2f ms, %zu chunk(s) sent after the cancel  (limit 1)\n",
              cancel.cancel_to_stop_ms, after_cancel);
  if (!within || after_cancel > 1) {
    std::fprintf(stderr, "a bound was broken\n");
    return 1;
  }
  return 0;
}

class BenchApp : public wxAppConsole {
 public:
  explicit BenchApp(Options options) : options_(std::move(options)) {}
  bool OnInit() override {
    // Deferred until the main loop runs, because PumpUntil dispatches through the active event
    // loop. Calling RunBenchmark straight from OnInit would find none.
    CallAfter([this] {
      result_ = RunBenchmark(options_);
      ExitMainLoop();
    });
    return true;
  }
  int OnRun() override {
    wxAppConsole::OnRun();
    return result_;
  }

 private:
  Options options_;
  // Starts as failure, so leaving the loop before the benchmark has finished does not report
  // success.
  int result_ = 1;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--size-mib 1..4096] [--runs 1..100] [--curl PROGRAM]\n",
                 argv[0]);
    return 2;
  }
  wxApp::SetInstance(new BenchApp(options));
  // wxWidgets gets a command line with just a name, as its own parser would refuse options such as
  // --runs. The array ends in a null pointer, as argv does.
  int no_args = 1;
  char name[] = "bench_http_upload";
  char* args[] = {name, nullptr};
  return wxEntry(no_args, args);
}
