#pragma once
// Whether a panorama file an image library has just written holds all of itself. Some writers
// do not check their writes (a BMP writer), and buffered bytes can be lost at the close without
// a word: on a full disk they end with a short file and report success.
//
// Judged by the name's extension, case aside: a BMP must be exactly as long as its header says
// (pixel offset plus the padded rows); a PNG must be a chain of whole chunks from the signature
// to IEND at the file's end; a JPEG must start with SOI and end with EOI. Other formats are
// trusted (their writers check every write).
//
// Threads: any.
#include <stdexcept>
#include <string>

namespace velquin {

// A written file that is not whole. what(): "the file <path> was not written completely".
class IncompleteFileError : public std::runtime_error {
 public:
  explicit IncompleteFileError(const std::string& path);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Throws IncompleteFileError unless the file at `path` is whole for its format.
void CheckFinishedFile(const std::string& path);

}  // namespace velquin
