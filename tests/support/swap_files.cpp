/*
 * Lists the descriptor numbers first, then resolves each to its target and keeps those carrying
 * the swap-file mark. A folder that cannot be opened gives an empty list.
 */
#include "support/swap_files.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>

namespace VQ::Test {

std::vector<std::string> OpenSwapFiles() {
  std::vector<std::string> out;
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return out;
  std::vector<std::string> entries;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") entries.push_back(name);
  }
  ::closedir(d);
  for (const std::string& e : entries) {
    char buf[PATH_MAX + 1];
    const std::string link = "/proc/self/fd/" + e;
    // readlink writes no terminating zero, hence the returned length. Descriptors closed since the
    // listing, such as opendir's own, fail here and are skipped.
    const ssize_t n = ::readlink(link.c_str(), buf, PATH_MAX);
    if (n <= 0) continue;
    const std::string target(buf, static_cast<std::size_t>(n));
    if (target.find(".graph_tmp") != std::string::npos) out.push_back(target);
  }
  return out;
}

}  // namespace VQ::Test
