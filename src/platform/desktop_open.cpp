/*
 * Opens an address with the desktop's handler by starting xdg-open as a separate process. Open
 * checks the address, then SpawnDetached starts the program without a shell and leaves a detached
 * thread waiting for it. Success means only that the program started; its exit status is dropped.
 */
#include "platform/desktop_open.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace VQ::Platform {

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

class XdgOpener : public DesktopOpener {
 public:
  bool Open(const std::string& address, std::string* error) const override {
    if (!IsOpenableAddress(address)) {
      SetError(error, "not an address that can be opened: \"" + address + "\"");
      return false;
    }
    return SpawnDetached({"xdg-open", address}, error);
  }
};

}  // namespace

const DesktopOpener& SystemDesktopOpener() {
  static const XdgOpener opener;
  return opener;
}

bool IsOpenableAddress(const std::string& address) {
  // A leading dash would make xdg-open read the address as an option.
  if (address.empty() || address[0] == '-') return false;
  for (const char c : address) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the
    // control-character test below.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

bool SpawnDetached(const std::vector<std::string>& argv, std::string* error) {
  if (argv.empty() || argv[0].empty()) {
    SetError(error, "no program to start");
    return false;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow argv's strings, which outlive the spawn call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child must not read the caller's input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    SetError(error, "cannot start " + argv[0] + ": " + std::strerror(rc));
    return false;
  }
  // Reaped here so no zombie stays behind; the opener may take as long as it likes.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait before the child ends; only that case is retried.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace VQ::Platform
