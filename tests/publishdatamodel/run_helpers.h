#pragma once
// Small readers of what a publishing run leaves on disk.
#include <wx/string.h>

#include <filesystem>
#include <set>
#include <string>

#include "publishdatamodel/process/publish_process.h"
#include "support/publish_run.h"

namespace RunHelpers {

inline wxString U(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }
inline bool IsFolder(const std::string& path) { return std::filesystem::is_directory(path); }

// The names directly in a folder.
inline std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  if (!IsFolder(folder)) return names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// Every path below a folder, relative, folders with a trailing '/'.
inline std::set<std::string> Tree(const std::string& folder) {
  std::set<std::string> paths;
  if (!IsFolder(folder)) return paths;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    std::string rel = std::filesystem::relative(e.path(), folder).string();
    if (e.is_directory()) rel += "/";
    paths.insert(rel);
  }
  return paths;
}

// Runs a whole publishing run with a fake creator; its result, or -2 with the failure's text.
struct RunResult {
  int code = 0;
  std::string error;
};

inline RunResult Publish(PublishParam& settings, VQ::Test::RecordingProgress* progress,
                         VQ::Test::FakeSceneCreator* creator = nullptr) {
  VQ::Test::FakeSceneCreator own(settings, progress);
  PublishProcess run(settings, creator ? creator : &own, progress);
  RunResult r;
  try {
    r.code = run.ExcutePublish();
  } catch (const std::exception& e) {
    r.code = -2;
    r.error = e.what();
  }
  return r;
}

}  // namespace RunHelpers
