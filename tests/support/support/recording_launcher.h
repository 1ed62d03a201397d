#pragma once
// A launcher that starts nothing and records every argument vector it is given, for the
// commands that open pages, files and programs. Install it with VQ::Platform::InstallLauncher.
#include <string>
#include <vector>

#include "platform/launcher.h"

namespace VQ::Test {

class RecordingLauncher : public VQ::Platform::Launcher {
 public:
  bool Launch(const std::vector<std::string>& argv) override {
    launches.push_back(argv);
    return true;
  }
  std::vector<std::vector<std::string>> launches;
};

}  // namespace VQ::Test
