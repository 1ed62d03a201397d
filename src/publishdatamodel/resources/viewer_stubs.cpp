#include "publishdatamodel/resources/viewer_stubs.h"

#include <wx/mstream.h>
#include <wx/zstream.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

namespace VQ::ViewerStubs {

namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& out, unsigned v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void Put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

// The stage rectangle with the fewest bits that hold its largest field as a signed value.
void PutRect(Bytes& out, std::uint32_t xmax, std::uint32_t ymax) {
  unsigned bits = 1;
  while ((std::max(xmax, ymax) >> (bits - 1)) != 0) ++bits;
  const size_t start = out.size();
  size_t bit = 0;
  auto put = [&](std::uint32_t value, unsigned n) {
    for (unsigned i = 0; i < n; ++i, ++bit) {
      if (start + bit / 8 >= out.size()) out.push_back(0);
      if ((value >> (n - 1 - i)) & 1u) out[start + bit / 8] |= static_cast<unsigned char>(0x80 >> (bit % 8));
    }
  };
  put(bits, 5);
  for (std::uint32_t v : {0u, xmax, 0u, ymax}) put(v, bits);
}

void PutTag(Bytes& out, unsigned code, const Bytes& body, bool long_form) {
  if (long_form || body.size() >= 63) {
    Put16(out, code * 64 + 63);
    Put32(out, static_cast<std::uint32_t>(body.size()));
  } else {
    Put16(out, code * 64 + static_cast<unsigned>(body.size()));
  }
  out.insert(out.end(), body.begin(), body.end());
}

// DoABC: lazy-initialise flag, a name, and an ABC block of version 46.16 with an empty constant
// pool and no methods, metadata, classes, scripts or method bodies.
Bytes DoAbcBody(int index) {
  Bytes body;
  Put32(body, 1);
  const std::string name = "velquin_stub_" + std::to_string(index);
  body.insert(body.end(), name.begin(), name.end());
  body.push_back(0);
  Put16(body, 16);
  Put16(body, 46);
  for (int i = 0; i < 7 + 5; ++i) body.push_back(0);
  return body;
}

}  // namespace

std::string StubSwf(const SwfShape& shape) {
  Bytes body;
  PutRect(body, static_cast<std::uint32_t>(shape.width) * 20,
          static_cast<std::uint32_t>(shape.height) * 20);
  Put16(body, 25 << 8);  // frame rate 25.0
  Put16(body, 1);        // one frame
  PutTag(body, 69, Bytes{0x08, 0, 0, 0}, false);  // FileAttributes: ActionScript 3
  for (int i = 0; i < shape.doAbcTags; ++i) PutTag(body, 82, DoAbcBody(i), true);
  PutTag(body, 1, Bytes{}, false);  // ShowFrame
  if (shape.endTag) PutTag(body, 0, Bytes{}, false);

  Bytes file = {static_cast<unsigned char>(shape.compressed ? 'C' : 'F'), 'W', 'S',
                static_cast<unsigned char>(shape.version)};
  Put32(file, static_cast<std::uint32_t>(8 + body.size()));
  if (shape.compressed) {
    wxMemoryOutputStream memory;
    {
      wxZlibOutputStream z(memory, 9, wxZLIB_ZLIB);
      z.Write(body.data(), body.size());
    }
    const size_t size = memory.GetSize();
    file.resize(file.size() + size);
    memory.CopyTo(file.data() + file.size() - size, size);
  } else {
    file.insert(file.end(), body.begin(), body.end());
  }
  return std::string(file.begin(), file.end());
}

std::string LoadingGif(int width, int height) {
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(gif, static_cast<unsigned>(width));
  Put16(gif, static_cast<unsigned>(height));
  gif.insert(gif.end(), {0x81, 0, 0});  // a global table of 4 colours
  gif.insert(gif.end(), {0xE8, 0xE8, 0xE8, 0x2D, 0x5B, 0x8D, 0x82, 0xAA, 0xD7, 0xFF, 0xFF, 0xFF});
  gif.push_back(0x2C);
  Put16(gif, 0);
  Put16(gif, 0);
  Put16(gif, static_cast<unsigned>(width));
  Put16(gif, static_cast<unsigned>(height));
  gif.push_back(0);  // no local table, not interlaced
  gif.push_back(2);  // minimum code size: codes of 3 bits
  // Codes without compression: a clear code before every two pixels keeps the table from
  // growing, so every code stays 3 bits wide.
  constexpr unsigned kClear = 4, kEnd = 5;
  Bytes data;
  std::uint32_t acc = 0;
  unsigned nbits = 0;
  auto code = [&](unsigned c) {
    acc |= c << nbits;
    nbits += 3;
    while (nbits >= 8) {
      data.push_back(static_cast<unsigned char>(acc & 0xFF));
      acc >>= 8;
      nbits -= 8;
    }
  };
  int n = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, ++n) {
      if (n % 2 == 0) code(kClear);
      const bool inner = x >= width / 4 && x < width - width / 4 && y >= height / 4 &&
                         y < height - height / 4;
      code(inner ? 1 : 0);
    }
  }
  code(kEnd);
  if (nbits > 0) data.push_back(static_cast<unsigned char>(acc & 0xFF));
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n_block = std::min<size_t>(255, data.size() - at);
    gif.push_back(static_cast<unsigned char>(n_block));
    gif.insert(gif.end(), data.begin() + static_cast<long>(at),
               data.begin() + static_cast<long>(at + n_block));
  }
  gif.push_back(0);
  gif.push_back(0x3B);
  return std::string(gif.begin(), gif.end());
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace VQ::ViewerStubs
