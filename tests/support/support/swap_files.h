#pragma once
// The swap files of cached images that this process holds open, seen through /proc/self/fd
// (swap files are unlinked as soon as they are created, so only their descriptors show them).
#include <string>
#include <vector>

namespace VQ::Test {

// Targets of this process's open descriptors whose name holds ".graph_tmp".
std::vector<std::string> OpenSwapFiles();

}  // namespace VQ::Test
