#pragma once
// A zip file as Python's zipfile module reads it (an independent reader of what the publishing
// run writes): whether it opens, what testzip says, and every entry.
#include <string>
#include <vector>

namespace VQ::Test {

struct ZipEntryInfo {
  std::string name;      // as decoded by zipfile (UTF-8 when the entry says so)
  bool stored = false;   // no compression
  bool utf8 = false;     // the entry's language-encoding flag
  long size = 0;
  bool folder = false;   // the name ends with "/"
};

struct ZipListing {
  bool opened = false;
  std::string problem;   // zipfile's complaint, or the first bad entry of testzip
  std::vector<ZipEntryInfo> entries;  // in the order of the central directory
};

ZipListing ListZip(const std::string& path);

// The names only, in order.
std::vector<std::string> ZipNames(const ZipListing& listing);

}  // namespace VQ::Test
