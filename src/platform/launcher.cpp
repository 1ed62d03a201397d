/*
 * Starts programs from argument vectors through one replaceable Launcher. OpenWithDesktop turns
 * its target into a web address or an absolute path and hands it to CurrentLauncher: the installed
 * object or, while the pointer is null, the built-in one that calls SpawnDetached. The installed
 * pointer is not owned, so its object must stay alive while it is in force.
 */
#include "platform/launcher.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>

#include "platform/desktop_open.h"

namespace VQ::Platform {
namespace {

std::atomic<Launcher*> g_installed{nullptr};

Launcher& RealLauncher() {
  static SpawnLauncher real;
  return real;
}

}  // namespace

bool SpawnLauncher::Launch(const std::vector<std::string>& argv) {
  return SpawnDetached(argv);
}

Launcher& CurrentLauncher() {
  Launcher* l = g_installed.load();
  return l ? *l : RealLauncher();
}

Launcher* InstallLauncher(Launcher* launcher) { return g_installed.exchange(launcher); }

bool IsWebAddress(const std::string& url) {
  for (const char* scheme : {"http://", "https://"}) {
    const std::string s(scheme);
    if (url.size() > s.size() && url.compare(0, s.size(), s) == 0) {
      const char c = url[s.size()];
      return c != '/' && c != ':' && c != '@';
    }
  }
  return false;
}

bool OpenWithDesktop(const std::string& target) {
  if (target.empty()) return false;
  std::string arg = target;
  if (!IsWebAddress(target) && target[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return false;
    // With "/home/u" as the working folder, "-x" becomes "/home/u/-x".
    arg = std::string(cwd) + "/" + target;
  }
  return CurrentLauncher().Launch({"xdg-open", arg});
}

std::string PercentEncode(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  // Unsigned, so that byte 0xC3 shifts to 12 and gives "%C3"; a negative char would index outside
  // kHex.
  for (unsigned char c : value) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace VQ::Platform
