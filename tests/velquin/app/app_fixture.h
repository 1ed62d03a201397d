#pragma once
// A private world for the application's tests: its own home, data and runtime folders (through
// the environment) and its own application folder, restored when the test ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "velquin/app/velquin_app.h"

namespace VQ::Test {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_;
  std::string old_;
};

class AppWorld : public ::testing::Test {
 protected:
  AppWorld()
      : home_("HOME", dir_.file("home")),
        data_("XDG_DATA_HOME", dir_.file("data")),
        runtime_("XDG_RUNTIME_DIR", dir_.file("run")) {
    for (const char* d : {"home", "data", "run", "app", "app/samples", "app/c&f", "app/help"}) {
      std::system(("mkdir -p '" + dir_.file(d) + "'").c_str());
    }
    previous_app_ = VelquinApp::GetAppDir();
    VelquinApp::SetAppDir(wxString::FromUTF8(app().c_str()));
  }
  ~AppWorld() override { VelquinApp::SetAppDir(previous_app_); }

  std::string home() const { return dir_.file("home"); }
  std::string app() const { return dir_.file("app"); }
  // The per-user data folder the application answers.
  std::string user_data() const { return dir_.file("data") + "/Zedadudazev Skeinmark/Professional"; }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  ScopedEnv home_;
  ScopedEnv data_;
  ScopedEnv runtime_;
  wxString previous_app_;
};

// Replaces every "{NAME}" of `text` by its value.
inline std::string Fill(std::string text,
                        const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    const std::string key = "{" + name + "}";
    for (std::size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size())) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

}  // namespace VQ::Test
