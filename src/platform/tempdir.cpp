#include "platform/tempdir.h"

#include <cstdlib>
#include <mutex>

#include "platform/files.h"

namespace VQ::Platform {
namespace {
std::mutex g_mutex;
std::string g_dir;

std::string DefaultBase() {
  if (const char* t = std::getenv("TMPDIR"); t && *t) return t;
  return "/tmp";
}
}  // namespace

std::string InitProgramTempDir(const std::string& configured) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_dir.empty()) return g_dir;
  g_dir = MakePrivateDir(configured.empty() ? DefaultBase() : configured, "velquin-");
  return g_dir;
}

std::string ProgramTempDir() { return InitProgramTempDir(); }

bool RemoveProgramTempDir() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_dir.empty()) return true;
  const bool ok = RemoveTree(g_dir);
  g_dir.clear();
  return ok;
}

}  // namespace VQ::Platform
