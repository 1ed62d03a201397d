#include "velquin/production/export/tiff_lzw.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace velquin {

namespace {

constexpr std::uint32_t kClearCode = 256;
constexpr std::uint32_t kEndCode = 257;
constexpr int kFirstFreeCode = 258;
// The table is cleared once this code would be given out: 4094 codes, as the library does.
constexpr int kFullCode = 4094;
constexpr int kMinBits = 9;
constexpr long kRatioGap = 10000;

// 32768 slots for at most 3836 strings: most searches end at their first slot.
constexpr int kSlotBits = 15;
constexpr std::uint32_t kSlots = 1u << kSlotBits;

// A slot holds (prefix code << 8 | byte) + 1 above the string's own 12-bit code; 0 is empty.
class Coder {
 public:
  explicit Coder(unsigned char* out) : slots_(new std::uint32_t[kSlots]()), out_(out), op_(out) {}

  void Start(std::uint32_t first) {
    Put(kClearCode);
    prefix_ = first;
    in_ = 1;
  }

  void Add(std::uint32_t c) {
    ++in_;
    const std::uint32_t key = ((prefix_ << 8) | c) + 1;
    std::uint32_t s = (key * 0x9E3779B1u) >> (32 - kSlotBits);
    std::uint32_t e;
    for (;;) {
      e = slots_[s];
      if ((e >> 12) == key || e == 0) break;
      s = (s + 1) & (kSlots - 1);
    }
    if (e != 0) {
      prefix_ = e & 0xfff;
      return;
    }
    Put(prefix_);
    prefix_ = c;
    slots_[s] = (key << 12) | static_cast<std::uint32_t>(next_);
    ++next_;
    if (next_ >= limit_ || in_ >= checkpoint_) Turn();
  }

  std::size_t Finish() {
    Put(prefix_);
    ++next_;
    if (next_ == kFullCode) {
      Put(kClearCode);
      bits_ = kMinBits;
    } else if (next_ > MaxCode()) {
      ++bits_;
    }
    return End();
  }

  // The stream of no bytes: the end code alone.
  std::size_t FinishEmpty() { return End(); }

 private:
  long MaxCode() const { return (1L << bits_) - 1; }

  void Put(std::uint32_t code) {
    pending_ = (pending_ << bits_) | code;
    held_ += bits_;
    outBits_ += bits_;
    if (held_ >= 32) {
      held_ -= 32;
      const std::uint32_t word = __builtin_bswap32(static_cast<std::uint32_t>(pending_ >> held_));
      std::memcpy(op_, &word, 4);
      op_ += 4;
    }
  }

  std::size_t End() {
    Put(kEndCode);
    while (held_ >= 8) {
      held_ -= 8;
      *op_++ = static_cast<unsigned char>(pending_ >> held_);
    }
    if (held_ > 0) *op_++ = static_cast<unsigned char>(pending_ << (8 - held_));
    return static_cast<std::size_t>(op_ - out_);
  }

  // A code width ends, the table is full, or the ratio is due.
  void Turn() {
    if (next_ == kFullCode) {
      Clear();
    } else if (next_ > MaxCode()) {
      ++bits_;
      limit_ = std::min<long>(MaxCode() + 1, kFullCode);
    } else {
      checkpoint_ = in_ + kRatioGap;
      long ratio;
      if (in_ > 0x007fffff) {
        ratio = outBits_ >> 8;
        ratio = ratio == 0 ? 0x7fffffff : in_ / ratio;
      } else {
        ratio = (in_ << 8) / outBits_;
      }
      if (ratio <= ratio_)
        Clear();
      else
        ratio_ = ratio;
    }
  }

  // The checkpoint is left as it is, as the library leaves it.
  void Clear() {
    std::memset(slots_.get(), 0, kSlots * sizeof(std::uint32_t));
    ratio_ = 0;
    in_ = 0;
    outBits_ = 0;
    next_ = kFirstFreeCode;
    Put(kClearCode);
    bits_ = kMinBits;
    limit_ = 512;
  }

  std::unique_ptr<std::uint32_t[]> slots_;
  unsigned char* out_;
  unsigned char* op_;
  std::uint64_t pending_ = 0;
  int held_ = 0;
  int bits_ = kMinBits;
  long limit_ = 512;  // the first code that needs a wider width or a clear
  int next_ = kFirstFreeCode;
  long in_ = 0, outBits_ = 0, checkpoint_ = kRatioGap, ratio_ = 0;
  std::uint32_t prefix_ = 0;
};

}  // namespace

void EncodeTiffLzw(const unsigned char* data, std::size_t size, std::vector<char>& out) {
  // At most one 12-bit code a byte, a clear code now and then, the end code, the last word.
  out.resize(size + size / 2 + size / 256 + 64);
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  Coder coder(bytes);
  if (size == 0) {
    out.resize(coder.FinishEmpty());
    return;
  }
  coder.Start(data[0]);
  for (std::size_t i = 1; i < size; ++i) coder.Add(data[i]);
  out.resize(coder.Finish());
}

}  // namespace velquin
