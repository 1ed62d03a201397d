/*
 * Lists a zip archive through Python's zipfile module, so archives are checked by an independent
 * reader. The script prints one tab-separated line per fact, and ListZip turns these lines into a
 * ZipListing.
 */
#include "support/zip_lister.h"

#include <sstream>

#include "support/python.h"

namespace VQ::Test {

namespace {

// An archive that can't be opened ends with exit code 0 and an "error" line, so a nonzero code
// means that the script itself failed.
const char kScript[] = R"(
import sys, zipfile
try:
    z = zipfile.ZipFile(sys.argv[1])
except Exception as e:
    print("error\t" + repr(e))
    sys.exit(0)
bad = z.testzip()
print("testzip\t" + ("" if bad is None else bad))
for i in z.infolist():
    print("entry\t%d\t%d\t%d\t%s" % (i.compress_type, 1 if i.flag_bits & 0x800 else 0,
                                     i.file_size, i.filename))
)";

}  // namespace

ZipListing ListZip(const std::string& path) {
  ZipListing listing;
  const ChildResult r = RunPython(kScript, {path});
  if (r.code != 0) {
    listing.problem = "python: " + r.err;
    return listing;
  }
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string kind;
    std::getline(fields, kind, '\t');
    if (kind == "error") {
      std::getline(fields, listing.problem);
      return listing;
    }
    // The rest of the line names the first damaged entry or is empty. An archive can thus be
    // `opened` and still have a `problem`.
    if (kind == "testzip") {
      listing.opened = true;
      std::getline(fields, listing.problem);
    } else if (kind == "entry") {
      std::string method, utf8, size;
      ZipEntryInfo e;
      std::getline(fields, method, '\t');
      std::getline(fields, utf8, '\t');
      std::getline(fields, size, '\t');
      // The name comes last and is read to the end of the line, so a tab inside it does no harm.
      std::getline(fields, e.name);
      // Method 0 is stored, meaning uncompressed.
      e.stored = method == "0";
      e.utf8 = utf8 == "1";
      e.size = std::stol(size);
      // Zip has no separate folder type here; a trailing slash in the name marks one.
      e.folder = !e.name.empty() && e.name.back() == '/';
      listing.entries.push_back(e);
    }
  }
  return listing;
}

std::vector<std::string> ZipNames(const ZipListing& listing) {
  std::vector<std::string> names;
  for (const ZipEntryInfo& e : listing.entries) names.push_back(e.name);
  return names;
}

}  // namespace VQ::Test
