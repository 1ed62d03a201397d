/*
 * Walks a PSD held in memory with one cursor, at_, and throws std::runtime_error when a signature,
 * a fixed field or a stated length does not match the bytes. Read goes front to back: header, one
 * record per layer, the channel data in the same order as the records, then the composite.
 * ReadRecord notes the length stated for each channel, and ReadChannel later compares it with the
 * bytes it walked. A step that consumed too much or too little would shift everything read after
 * it.
 */
#pragma once
// A small PSD reader written from the published format, independent of the writer: header,
// layer records, channel data (raw or PackBits decoded), and the exact lengths the file
// states, which it checks against what it walked.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace PsdTest {

struct Channel {
  int id = 0;
  int compression = -1;
  std::uint32_t statedLength = 0;
  std::vector<int> rowLengths;          // PackBits only
  std::vector<unsigned char> pixels;    // decoded
};

struct Layer {
  int top = 0, left = 0, bottom = 0, right = 0;
  std::string name;
  std::uint32_t extraLength = 0;
  std::size_t nameFieldBytes = 0;  // length byte + name + padding
  // Runs from the rectangle to the end of the name padding: 16 + 2 + 6 per channel + 16 +
  // extraLength. Four channels with an extra length of 20 give 78.
  std::size_t recordBytes = 0;
  std::vector<Channel> channels;
};

struct File {
  int version = 0, channels = 0, height = 0, width = 0, depth = 0, mode = 0;
  std::uint32_t sectionLength = 0;
  std::uint32_t infoLength = 0;
  std::vector<Layer> layers;
  int compositeCompression = -1;
  bool compositeWhite = false;
  std::size_t size = 0;
};

class Reader {
 public:
  explicit Reader(const std::string& bytes) : b_(bytes) {}

  File Read() {
    File f;
    if (b_.compare(0, 4, "8BPS") != 0) throw std::runtime_error("signature");
    at_ = 4;
    f.version = U16();
    at_ += 6;
    f.channels = U16();
    f.height = static_cast<int>(U32());
    f.width = static_cast<int>(U32());
    f.depth = U16();
    f.mode = U16();
    at_ += U32();  // colour-mode data
    at_ += U32();  // image resources
    f.sectionLength = U32();
    const std::size_t sectionStart = at_;
    f.infoLength = U32();
    const std::size_t infoStart = at_;
    const int count = static_cast<std::int16_t>(U16());
    for (int i = 0; i < count; ++i) f.layers.push_back(ReadRecord());
    for (Layer& layer : f.layers)
      for (Channel& channel : layer.channels) ReadChannel(layer, channel);
    // The stated info length includes the pad byte that makes it even, so the pad is stepped over
    // before the comparison.
    if ((at_ - infoStart) % 2) ++at_;
    if (at_ - infoStart != f.infoLength) throw std::runtime_error("layer info length");
    if (U32() != 0) throw std::runtime_error("global mask");
    if (at_ - sectionStart != f.sectionLength) throw std::runtime_error("section length");
    f.compositeCompression = U16();
    const std::size_t plane = std::size_t(f.width) * f.height * 3;
    // Anything but exactly three planes of 0xFF up to the end of the file leaves this false; it
    // does not throw.
    f.compositeWhite = b_.size() - at_ == plane &&
                       b_.find_first_not_of('\xff', at_) == std::string::npos;
    f.size = b_.size();
    return f;
  }

 private:
  Layer ReadRecord() {
    Layer l;
    const std::size_t start = at_;
    l.top = static_cast<int>(U32());
    l.left = static_cast<int>(U32());
    l.bottom = static_cast<int>(U32());
    l.right = static_cast<int>(U32());
    const int c = U16();
    for (int i = 0; i < c; ++i) {
      Channel ch;
      ch.id = static_cast<std::int16_t>(U16());
      ch.statedLength = U32();
      l.channels.push_back(ch);
    }
    if (b_.compare(at_, 8, "8BIMnorm") != 0) throw std::runtime_error("blend mode");
    at_ += 8;
    if (U8() != 255 || U8() != 0 || U8() != 1 || U8() != 0) throw std::runtime_error("look");
    l.extraLength = U32();
    const std::size_t extra = at_;
    if (U32() != 0 || U32() != 0) throw std::runtime_error("mask or ranges");
    const int n = U8();
    l.name = b_.substr(at_, n);
    at_ += n;
    while (at_ < extra + l.extraLength) {
      if (U8() != 0) throw std::runtime_error("name padding");
    }
    // The 8 bytes taken off are the two zero lengths before the name. For "layer01" the extra
    // length 20 leaves 12: 1 + 7 + 4.
    l.nameFieldBytes = at_ - extra - 8;
    if (l.nameFieldBytes % 4 != 0) throw std::runtime_error("name field not a multiple of 4");
    l.recordBytes = at_ - start;
    return l;
  }

  void ReadChannel(const Layer& l, Channel& ch) {
    const std::size_t start = at_;
    const int w = l.right - l.left, h = l.bottom - l.top;
    ch.compression = U16();
    if (ch.compression == 0) {
      ch.pixels.assign(b_.begin() + at_, b_.begin() + at_ + std::size_t(w) * h);
      at_ += std::size_t(w) * h;
    } else if (ch.compression == 1) {
      for (int y = 0; y < h; ++y) ch.rowLengths.push_back(U16());
      for (int y = 0; y < h; ++y) {
        const std::size_t end = at_ + ch.rowLengths[y];
        std::size_t got = 0;
        while (at_ < end) {
          // The signed header byte picks the packet: 0 to 127 copies k + 1 bytes, -1 to -127
          // repeats the next byte 1 - k times, and -128 is skipped. 0xD5 is -43, so 44 copies.
          const int k = static_cast<std::int8_t>(U8());
          if (k >= 0) {
            for (int i = 0; i <= k; ++i) ch.pixels.push_back(U8());
            got += k + 1;
          } else if (k != -128) {
            const unsigned char v = U8();
            ch.pixels.insert(ch.pixels.end(), 1 - k, v);
            got += 1 - k;
          }
        }
        if (at_ != end || got != std::size_t(w)) throw std::runtime_error("packed row");
      }
    } else {
      throw std::runtime_error("compression");
    }
    // The stated length counts the compression field and the row table too: one packed pixel is 2
    // + 2 + 2 = 6.
    if (at_ - start != ch.statedLength) throw std::runtime_error("channel length");
  }

  unsigned U8() {
    if (at_ >= b_.size()) throw std::runtime_error("short file");
    return static_cast<unsigned char>(b_[at_++]);
  }
  unsigned U16() {
    // The high byte gets its own statement because the operands of | have no fixed evaluation
    // order.
    const unsigned hi = U8();
    return (hi << 8) | U8();
  }
  std::uint32_t U32() {
    const std::uint32_t hi = U16();
    return (hi << 16) | U16();
  }

  // A reference, not a copy: the string must outlive the reader.
  const std::string& b_;
  std::size_t at_ = 0;
};

}  // namespace PsdTest
