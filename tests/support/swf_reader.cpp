/*
 * Parses SWF bytes strictly front to back through a bounds-checked cursor, which turns any read
 * past the end into an exception naming the field. ReadSwf brings both signatures to one
 * uncompressed layout, then reads the rectangle bit by bit and the tags byte by byte. The bodies
 * it collects for tags 100 and 101 go to ReadFileTag and ReadParamTag. CheckSwfWithPython judges
 * the file on disk separately and reports in its result instead of throwing on a bad stream.
 */
#include "support/swf_reader.h"

#include <stdexcept>

#include "support/config_descrambler.h"
#include "support/python.h"

namespace VQ::Test {

namespace {

[[noreturn]] void Bad(const std::string& what) { throw std::runtime_error("SWF: " + what); }

// A little-endian cursor that keeps a reference, so the bytes must outlive it. Each read checks
// left() before moving, which keeps pos_ within the data and the subtraction in left() from
// wrapping.
class Reader {
 public:
  Reader(const std::string& bytes, size_t pos = 0) : b_(bytes), pos_(pos) {}
  size_t left() const { return b_.size() - pos_; }
  size_t pos() const { return pos_; }
  std::uint32_t U(int n, const char* what) {
    if (left() < static_cast<size_t>(n)) Bad(std::string("no room for ") + what);
    std::uint32_t v = 0;
    // Going through unsigned char stops bytes from 0x80 up from sign-extending over the others.
    // Bytes 00 19 give 0x1900.
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b_[pos_ + i])) << (8 * i);
    pos_ += n;
    return v;
  }
  std::string Bytes(std::uint64_t n, const char* what) {
    if (left() < n) Bad(std::string(what) + " runs past the data");
    std::string s = b_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  std::string Text(const char* what) { return Bytes(U(4, what), what); }

 private:
  const std::string& b_;
  size_t pos_;
};

}  // namespace

SwfFile ReadSwf(const std::string& file) {
  if (file.size() < 8) Bad("shorter than its header");
  SwfFile swf;
  swf.signature = file.substr(0, 3);
  swf.version = static_cast<unsigned char>(file[3]);
  Reader head(file, 4);
  swf.declaredLength = head.U(4, "FileLength");
  std::string image;
  if (swf.signature == "CWS") {
    // The first 8 bytes are never compressed; keeping them in front gives the same offsets for
    // both signatures.
    image = file.substr(0, 8) + InflateZlib(file.substr(8));
  } else if (swf.signature == "FWS") {
    image = file;
  } else {
    Bad("signature " + swf.signature);
  }
  swf.length = image.size();
  if (image.size() < 9) Bad("no stage rectangle");
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(image[i]); };
  swf.rectBits = byte(8) >> 3;
  // The 5-bit width and four fields, rounded up to whole bytes: a width of 15 gives 65 bits, 9
  // bytes and 7 bits of padding.
  const size_t total_bits = 5 + 4 * swf.rectBits;
  swf.rectBytes = (total_bits + 7) / 8;
  // The 4 are the frame rate and count. This must precede the field reads, as byte() checks no
  // bounds.
  if (8 + swf.rectBytes + 4 > image.size()) Bad("header runs past the data");
  size_t bit = 5;
  auto field = [&](unsigned n) {
    std::int64_t v = 0;
    for (unsigned i = 0; i < n; ++i, ++bit) v = (v << 1) | ((byte(8 + bit / 8) >> (7 - bit % 8)) & 1);
    return v;
  };
  swf.xmin = field(swf.rectBits);
  swf.xmax = field(swf.rectBits);
  swf.ymin = field(swf.rectBits);
  swf.ymax = field(swf.rectBits);
  swf.rectPadding = static_cast<unsigned>(field(static_cast<unsigned>(swf.rectBytes * 8 - total_bits)));
  Reader r(image, 8 + swf.rectBytes);
  swf.frameRate = r.U(2, "frame rate");
  swf.frameCount = r.U(2, "frame count");
  while (r.left() > 0) {
    const std::uint32_t h = r.U(2, "tag header");
    SwfTag tag;
    // The code sits above a 6-bit length, where 63 means a 32-bit length follows: 0x193F is code
    // 100 in the long form.
    tag.code = h >> 6;
    std::uint64_t length = h & 63;
    if (length == 63) {
      tag.longHeader = true;
      length = r.U(4, "long tag length");
    }
    tag.body = r.Bytes(length, ("tag " + std::to_string(tag.code)).c_str());
    swf.tags.push_back(tag);
    // Whatever follows End is counted, not parsed. Data that runs out without an End tag is
    // accepted, with endTag left false.
    if (tag.code == 0) {
      swf.endTag = true;
      swf.bytesAfterEnd = r.left();
      break;
    }
  }
  return swf;
}

std::vector<SwfFileEntry> ReadFileTag(const std::string& body) {
  Reader r(body);
  const std::uint32_t count = r.U(4, "entry count");
  std::vector<SwfFileEntry> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    const size_t start = r.pos();
    const std::uint32_t size = r.U(4, "entry size");
    SwfFileEntry e;
    e.path = r.Text("entry path");
    e.kind = static_cast<int>(r.U(1, "entry kind"));
    const size_t used = r.pos() - start;
    // The entry size includes its own field, the path and the kind. A 5-byte path uses 4 + 4 + 5 +
    // 1 = 14, so size 20 leaves 6 data bytes; a size below 14 would wrap in the subtraction.
    if (size < used) Bad("entry size below its own header");
    e.data = r.Bytes(size - used, "entry data");
    entries.push_back(e);
  }
  if (r.left() != 0) Bad("bytes after the last file entry");
  return entries;
}

std::vector<std::pair<std::string, std::string>> ReadParamTag(const std::string& body) {
  Reader r(body);
  const std::uint32_t count = r.U(4, "parameter count");
  std::vector<std::pair<std::string, std::string>> params;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Read in its own statement because the evaluation order of call arguments is unspecified, and
    // the name comes before the value.
    std::string name = r.Text("parameter name");
    params.emplace_back(name, r.Text("parameter value"));
  }
  if (r.left() != 0) Bad("bytes after the last parameter");
  return params;
}

std::string CheckSwfWithPython(const std::string& path) {
  // The script prints only on a mismatch, so empty output means success. A decompressobj is used
  // because it exposes eof and unused_data; corrupt data raises, which shows as a non-zero exit
  // code.
  const ChildResult r = RunPython(
      "import sys, zlib\n"
      "d = open(sys.argv[1], 'rb').read()\n"
      "o = zlib.decompressobj()\n"
      "body = o.decompress(d[8:])\n"
      "if d[:3] != b'CWS': print('signature', d[:3])\n"
      "elif not o.eof: print('the zlib stream does not end')\n"
      "elif o.unused_data: print(len(o.unused_data), 'bytes after the zlib stream')\n"
      "elif int.from_bytes(d[4:8], 'little') != 8 + len(body):\n"
      "    print('FileLength', int.from_bytes(d[4:8], 'little'), 'for', 8 + len(body))\n",
      {path});
  if (r.code != 0) return "python: " + r.err;
  return r.out;
}

}  // namespace VQ::Test
