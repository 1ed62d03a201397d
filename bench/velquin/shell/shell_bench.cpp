// The shell's own costs: the program started until its frame is shown (per start-up step, from
// its log), a later start handing its project to the running instance, and the settings file
// loaded and saved.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/stat.h>

#include <wx/init.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>
#include <optional>
#include <regex>
#include <string>

#include "bench/support/run_errors.h"
#include "support/child_process.h"
#include "support/env_restore.h"
#include "support/temp_dir.h"
#include "velquin/app/configuration.h"
#include "velquin/app/velquin_app.h"

namespace {

using Env = std::map<std::string, std::optional<std::string>>;

// Builds the folders under the given temp folder and returns the variables that point a child
// process at them, so a run neither reads nor changes the user's own settings and data. Calling it
// again for the same folder gives the same paths, and mkdir -p accepts folders that exist, which
// is how a later start shares its world with the running instance.
Env PrivateWorld(const VQ::Test::TempDir& t) {
  for (const char* d : {"home", "data", "run", "tmp", "config"}) {
    std::system(("mkdir -p '" + t.file(d) + "'").c_str());
  }
  ::chmod(t.file("run").c_str(), 0700);
  // The run folder got mode 0700 because XDG_RUNTIME_DIR must be accessible to its owner alone.
  return {{"HOME", t.file("home")},           {"XDG_DATA_HOME", t.file("data")},
          {"XDG_RUNTIME_DIR", t.file("run")}, {"XDG_CONFIG_HOME", t.file("config")},
          {"TMPDIR", t.file("tmp")},          {"VELQUIN_PROMPTS", "stderr"},
          {"VELQUIN_QUIT_AFTER_START", "1"},  {"NO_AT_BRIDGE", "1"}};
}

// Start to frame shown, with the GPU device query (step 11) reported apart.
void BM_StartToFrameShown(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    VQ::Bench::SkipRun(state, "no X display (run under xvfb-run)");
    return;
  }
  VQ::Test::TempDir t;
  const Env env = PrivateWorld(t);
  const std::string log_path =
      t.file("data") + "/Zedadudazev Skeinmark/Professional/main_runtime.log";
  const std::regex shown(R"(frame shown after ([0-9.]+) ms)");
  // The first group is the step number, the second its milliseconds: "start-up step 11 (x): 42.5
  // ms" adds 42.5 to step_ms[11].
  const std::regex step(R"(start-up step (\d+) \([^)]*\): ([0-9.]+) ms)");
  std::map<int, double> step_ms;
  double shown_ms = 0;
  for (auto _ : state) {
    const VQ::Test::ChildResult r = VQ::Test::RunChild({VQ_PROGRAM}, env, 60000);
    if (r.code != 0) {
      state.SkipWithError(("the program failed: " + r.err).c_str());
      return;
    }
    const std::string log = VQ::Test::ReadFileText(log_path);
    std::smatch m;
    if (!std::regex_search(log, m, shown)) {
      state.SkipWithError("no frame-shown line in the log");
      return;
    }
    // The time comes from the program's own log line, so launching the child, its shutdown and the
    // reading of the log don't count. SetIterationTime takes seconds, hence the division.
    const double ms = std::stod(m[1]);
    shown_ms += ms;
    state.SetIterationTime(ms / 1000.0);
    for (auto it = std::sregex_iterator(log.begin(), log.end(), step); it != std::sregex_iterator();
         ++it) {
      step_ms[std::stoi((*it)[1])] += std::stod((*it)[2]);
    }
  }
  // The sums become means per start: 900 ms until the frame and 300 ms in step 11 over three
  // starts give 300, 100 and 200 ms for the next three counters. A step that never appeared in the
  // log reads as 0, because the map's operator[] inserts a zero.
  const double n = static_cast<double>(state.iterations());
  state.counters["frame_shown_ms"] = shown_ms / n;
  state.counters["gpu_query_ms"] = step_ms[11] / n;
  state.counters["without_gpu_ms"] = (shown_ms - step_ms[11]) / n;
  for (int s : {4, 8, 9, 12, 16}) state.counters["step" + std::to_string(s) + "_ms"] = step_ms[s] / n;
}
BENCHMARK(BM_StartToFrameShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Counts occurrences, overlapping ones included, since the search resumes one character after the
// last hit.
std::size_t Count(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

// A later start given a project, from its launch until the running instance has received the
// path (its "hand-over:" log line, polled every millisecond); the later start's own run until
// it ended is reported apart. Target: 300 ms.
void BM_HandOverRoundTrip(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    VQ::Bench::SkipRun(state, "no X display (run under xvfb-run)");
    return;
  }
  VQ::Test::TempDir t;
  Env env = PrivateWorld(t);
  // Replaces the "1" from PrivateWorld with an empty optional, as the first instance has to stay
  // up to receive the projects. The later starts get an unmodified PrivateWorld.
  env["VELQUIN_QUIT_AFTER_START"] = std::nullopt;
  const std::string log_path =
      t.file("data") + "/Zedadudazev Skeinmark/Professional/main_runtime.log";
  const std::string project = t.file("home") + "/trip.vq";
  VQ::Test::WriteFileText(project, "project");
  VQ::Test::ChildProcess first({VQ_PROGRAM}, env);
  if (!first.Start()) {
    state.SkipWithError("the first instance did not start");
    return;
  }
  using Clock = std::chrono::steady_clock;
  // True once the log holds the text at least count times; false when the first instance has ended
  // or the deadline has passed. It captures first by reference, so it must not outlive it.
  const auto wait_for = [&](const std::string& needle, std::size_t count, Clock::time_point until) {
    while (Clock::now() < until) {
      if (Count(VQ::Test::ReadFileText(log_path), needle) >= count) return true;
      if (!first.Running()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  if (!wait_for("start-up done", 1, Clock::now() + std::chrono::seconds(60))) {
    state.SkipWithError("the first instance did not show its frame");
    first.Wait(0);
    return;
  }
  // The same path is handed over in each iteration and the lines add up in one log, so the third
  // pass waits for three of them. Waiting for one would succeed at once on an old line.
  const std::string line = "hand-over: " + project;
  std::size_t handed = 0;
  double second_ms = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    VQ::Test::ChildProcess second({VQ_PROGRAM, project}, PrivateWorld(t));
    if (!second.Start() || !wait_for(line, ++handed, start + std::chrono::seconds(30))) {
      state.SkipWithError("the project was not handed over");
      break;
    }
    // Taken before waiting for the later start to end, so its shutdown stays out of the iteration
    // time. Received after 120 ms and ended after 150 ms, the iteration counts 0.120 s and
    // second_ms grows by 150.
    const Clock::time_point received = Clock::now();
    const VQ::Test::ChildResult r = second.Wait(30000);
    if (r.code != 0) {
      state.SkipWithError(("the later start failed: " + r.err).c_str());
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(received - start).count());
    second_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  ::kill(first.pid(), SIGTERM);
  // A failed iteration leaves the loop by break rather than return, so the first instance is still
  // stopped here.
  first.Wait(10000);
  if (state.iterations() > 0) {
    state.counters["later_start_ended_ms"] = second_ms / static_cast<double>(state.iterations());
  }
}
BENCHMARK(BM_HandOverRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A settings file with every key: loaded into a fresh object and written back.
void BM_SettingsLoadSave(benchmark::State& state) {
  VQ::Test::TempDir t;
  // Back before t goes: a folder that is HOME is never removed.
  const VQ::Test::EnvRestore env{"HOME", "XDG_DATA_HOME"};
  ::setenv("XDG_DATA_HOME", t.file("data").c_str(), 1);
  ::setenv("HOME", t.path().c_str(), 1);
  std::system(("mkdir -p '" + t.file("data/Zedadudazev Skeinmark/Professional") + "'").c_str());
  const wxString path =
      wxString::FromUTF8(t.file("data/Zedadudazev Skeinmark/Professional/sk7Config.xml").c_str());
  Configuration::Instance()->Initalize(path);  // the first start writes the file
  // Drops the object that wrote the file, so the first timed pass starts with a load from disk.
  Configuration::DestroyInstance();
  for (auto _ : state) {
    Configuration* c = Configuration::Instance();
    if (!c->Initalize(path) || !c->SaveConfig()) {
      state.SkipWithError("the settings file could not be loaded or saved");
      return;
    }
    c->PanoType = 1;  // changed in memory, written again on destruction
    // Inside the timed loop, so a pass covers one load and two writes.
    Configuration::DestroyInstance();
  }
}
BENCHMARK(BM_SettingsLoadSave)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Stays alive until main returns, because the settings benchmark uses wx classes in this
  // process.
  wxInitializer init;
  benchmark::Initialize(&argc, argv);
  const int status = VQ::Bench::RunBenchmarksFailingOnErrors();
  benchmark::Shutdown();
  return status;
}
