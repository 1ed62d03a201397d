#pragma once
// The run of the benchmarks whose runs check their own results (a render that failed, a
// picture that does not show its world, memory over a limit): a run that ends in
// SkipWithError fails the program, unless SkipRun ended it because something it needs is
// absent from the machine (no OpenCL device, a library left out of the build). The runs print
// in the console format; --benchmark_out still writes a file in any format.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace VQ::Bench {

inline constexpr char kSkippedPrefix[] = "skipped: ";

// Ends the run without a result and without failing the program.
inline void SkipRun(benchmark::State& state, const std::string& why) {
  state.SkipWithError((kSkippedPrefix + why).c_str());
}

// Ends a run that needs an OpenCL device the machine lacks: skipped, or failed where the
// environment says there must be one (VELQUIN_OPENCL_ALLOW_CPU=1 admits PoCL's CPU device,
// VQ_REQUIRE_OPENCL=1 asks for a device), as the OpenCL tests decide.
inline void EndRunWithoutDevice(benchmark::State& state, const std::string& why) {
  auto isOne = [](const char* name) {
    const char* v = std::getenv(name);
    return v && std::string(v) == "1";
  };
  if (isOne("VELQUIN_OPENCL_ALLOW_CPU") || isOne("VQ_REQUIRE_OPENCL"))
    state.SkipWithError((why + ", although the environment asks for one").c_str());
  else
    SkipRun(state, why);
}

// The console output, and the runs that ended in an error.
class ErrorRecordingReporter : public benchmark::ConsoleReporter {
 public:
  ErrorRecordingReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.error_occurred && r.error_message.rfind(kSkippedPrefix, 0) != 0)
        errors_.push_back(r.benchmark_name() + ": " + r.error_message);
    ConsoleReporter::ReportRuns(runs);
  }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  std::vector<std::string> errors_;
};

// Runs the registered benchmarks: 0 when none ended in an error, else 1, with each failed run
// named on standard error.
inline int RunBenchmarksFailingOnErrors() {
  ErrorRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const std::string& e : reporter.errors()) std::fprintf(stderr, "error: %s\n", e.c_str());
  if (reporter.errors().empty()) return 0;
  std::fprintf(stderr, "%zu benchmark run(s) failed\n", reporter.errors().size());
  return 1;
}

}  // namespace VQ::Bench
