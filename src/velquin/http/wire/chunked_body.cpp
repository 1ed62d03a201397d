/*
 * Decodes an HTTP chunked body as a state machine that can be fed in pieces of any size. Feed
 * copies chunk data straight to the output and gathers the lines around it in a member that
 * outlives the call, so a line split between two pieces is completed by the next one. Done and bad
 * are final: further input is not consumed.
 */
#include "velquin/http/wire/chunked_body.h"

#include <algorithm>

namespace velquin {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ChunkedDecoder::State ChunkedDecoder::state() const {
  if (step_ == Step::kDone) return State::kDone;
  if (step_ == Step::kBad) return State::kBad;
  return State::kMore;
}

bool ChunkedDecoder::TakeSizeLine() {
  std::size_t i = 0;
  while (i < line_.size() && (line_[i] == ' ' || line_[i] == '\t')) ++i;
  std::uint64_t size = 0;
  std::size_t digits = 0;
  for (; i < line_.size(); ++i, ++digits) {
    const int v = HexValue(line_[i]);
    if (v < 0) break;
    // A bit set in the top four would be shifted out by the next digit, so a size beyond 64 bits
    // is refused and not wrapped.
    if (size > (UINT64_MAX >> 4)) return false;
    size = (size << 4) | static_cast<std::uint64_t>(v);
  }
  if (digits == 0) return false;
  while (i < line_.size() && (line_[i] == ' ' || line_[i] == '\t')) ++i;
  // "1A;x" gives 26 with the extension ignored, while "5 x" is bad.
  if (i < line_.size() && line_[i] != ';') return false;
  left_ = size;
  step_ = size == 0 ? Step::kTrailer : Step::kData;
  return true;
}

ChunkedDecoder::State ChunkedDecoder::Feed(const char* data, std::size_t size, std::string& out,
                                           std::size_t* taken) {
  std::size_t at = 0;
  while (at < size && step_ != Step::kDone && step_ != Step::kBad) {
    if (step_ == Step::kData) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(left_, size - at));
      out.append(data + at, n);
      at += n;
      left_ -= n;
      body_bytes_ += n;
      if (left_ == 0) step_ = Step::kDataEnd;
      continue;
    }
    const char c = data[at++];
    if (c != '\n') {
      // Bounds the memory a line without an end can take.
      if (line_.size() >= kMaxLine) {
        step_ = Step::kBad;
        break;
      }
      line_.push_back(c);
      continue;
    }
    // A bare line feed ends a line as well.
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    switch (step_) {
      case Step::kSize:
        if (!TakeSizeLine()) step_ = Step::kBad;
        break;
      case Step::kDataEnd:
        // The chunk's bytes end with their own line end and nothing else.
        step_ = line_.empty() ? Step::kSize : Step::kBad;
        break;
      case Step::kTrailer:
        // Trailer lines are dropped until the empty one.
        if (line_.empty()) step_ = Step::kDone;
        break;
      default:
        break;
    }
    line_.clear();
  }
  // Tells the caller where the body ended, since bytes after it are left unread.
  if (taken) *taken = at;
  return state();
}

}  // namespace velquin
