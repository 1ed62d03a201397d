#pragma once
// An SWF file read back as a Flash player reads it, for the publishing tests: the header (a
// "CWS" body inflated with zlib itself), the stage rectangle at its own field size, the tag
// list, and the two tags a standalone tour adds (100: files, 101: parameters). Shares nothing
// with the writer but the format.
//
// Every function throws std::runtime_error, naming what is wrong, for bytes a player could not
// read.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace VQ::Test {

struct SwfTag {
  unsigned code = 0;
  bool longHeader = false;  // the length came in 32 bits after the code
  std::string body;
};

struct SwfFile {
  std::string signature;            // "FWS" or "CWS"
  int version = 0;
  std::uint32_t declaredLength = 0;  // the header's FileLength
  std::uint64_t length = 0;          // 8 + the uncompressed body's bytes
  unsigned rectBits = 0;
  size_t rectBytes = 0;
  std::int64_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;  // twips
  unsigned rectPadding = 0;          // the bits after the four fields
  unsigned frameRate = 0;            // 8.8 fixed point as stored (25.0 is 0x1900)
  unsigned frameCount = 0;
  std::vector<SwfTag> tags;          // up to and with End when there is one
  bool endTag = false;
  size_t bytesAfterEnd = 0;
};

SwfFile ReadSwf(const std::string& file_bytes);

struct SwfFileEntry {
  std::string path;
  int kind = 0;
  std::string data;
};

// Python's zlib on the file at `path`: "" when its body after byte 8 is one whole zlib stream
// with nothing after it, whose inflated size plus 8 is the header's FileLength; else what is
// wrong.
std::string CheckSwfWithPython(const std::string& path);

// The entries of tag 100, checking every size the tag states.
std::vector<SwfFileEntry> ReadFileTag(const std::string& body);
// The (name, value) pairs of tag 101.
std::vector<std::pair<std::string, std::string>> ReadParamTag(const std::string& body);

}  // namespace VQ::Test
