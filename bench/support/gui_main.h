#pragma once
// The main of a benchmark program with windows: it takes out the program's own flags, starts
// Google Benchmark and the GUI library on the X display (1 with a message without one, as the
// smoke runs go through xvfb-run), makes a private folder for the run's files and runs `body`
// with it; then shuts the GUI library down and removes the folder. The body frees what it
// made with the GUI library (windows, the image pool) before it returns.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/tempdir.h"

namespace VQ::Bench {

// `own` is offered every argument and returns true for the program's own flags, which
// Google Benchmark then does not see. The body's result is the program's.
inline int GuiBenchmarkMain(int argc, char** argv, const char* program,
                            const std::function<bool(const char* argument)>& own,
                            const std::function<int(const std::string& dir)>& body) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (i == 0 || !own(argv[i])) args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::fprintf(stderr, "%s needs an X display (run under xvfb-run)\n", program);
    return 1;
  }
  const char* base = std::getenv("TMPDIR");
  const std::string dir = VQ::Platform::MakePrivateDir(base && *base ? base : "/tmp", "vqbench-");
  if (dir.empty()) return 1;
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(n, args.data()) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "the GUI library did not start\n");
    return 1;
  }
  wxInitAllImageHandlers();
  const int status = body(dir);
  wxTheApp->OnExit();
  wxEntryCleanup();
  VQ::Platform::RemoveTree(dir);
  VQ::Platform::RemoveProgramTempDir();
  benchmark::Shutdown();
  return status;
}

}  // namespace VQ::Bench
