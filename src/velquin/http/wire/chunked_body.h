#pragma once
// Decoding of a chunked reply body as it arrives: each chunk's size in hexadecimal (an
// extension after ";" is ignored) on a line of its own, the chunk's bytes and their line end,
// then a chunk of size 0 and the trailer lines up to a blank line. Lines end with LF (a CR
// before it is dropped). A size or trailer line longer than kMaxLine, a size that does not
// fit 64 bits or bytes that break the form end the decoding as bad, so a hostile server
// cannot make it hold more than a line. Any thread; one decoder per body.
#include <cstddef>
#include <cstdint>
#include <string>

namespace velquin {

class ChunkedDecoder {
 public:
  enum class State { kMore, kDone, kBad };
  static constexpr std::size_t kMaxLine = 1024;

  // Takes bytes and appends the body bytes they complete to `out`; stops at the end of the
  // body (the bytes after it are not taken). `taken` (may be null) receives how many were.
  State Feed(const char* data, std::size_t size, std::string& out, std::size_t* taken = nullptr);
  State state() const;
  // Body bytes decoded so far.
  std::uint64_t BodyBytes() const { return body_bytes_; }

 private:
  enum class Step { kSize, kData, kDataEnd, kTrailer, kDone, kBad };

  // A whole size line; false when it holds no size.
  bool TakeSizeLine();

  Step step_ = Step::kSize;
  std::string line_;
  std::uint64_t left_ = 0;  // bytes of the current chunk still to come
  std::uint64_t body_bytes_ = 0;
};

}  // namespace velquin
