#pragma once
// The format readers behind the photo import. A reader is opened on a file whose extension and
// signature were checked; opening reads and checks the header only. Decode then hands the
// picture to a sink in row spans of RGB samples, in any order the format needs (tiles, planes,
// interlace passes). Every reader refuses what it cannot read with ReadError; none prints.
//
// Threads: a reader is used by one thread; readers on different threads are independent.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "cached_file_image/photo_file.h"

namespace vq_photo {

// Why a file cannot be read, in words for the user (no file name: the caller adds it).
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the decoded picture goes. Spans hold `count` pixels of three samples (red, green,
// blue) at the file's depth, 8-bit values widened to 16 bits.
class PixelSink {
 public:
  virtual ~PixelSink() = default;
  virtual void Put(int x, int y, int count, const std::uint16_t* rgb) = 0;
  // The same span of 8-bit samples; `wide` has room for the span's 3 * count samples widened,
  // which a sink without a narrow path of its own passes to Put.
  virtual void PutNarrow(int x, int y, int count, const std::uint8_t* rgb, std::uint16_t* wide);
  // What an earlier Put left there (formats that fill a row in several passes read it back).
  virtual void Get(int x, int y, int count, std::uint16_t* rgb) = 0;
};

// Limits a reader works under, from the import's settings.
struct ReadLimits {
  std::uint64_t decoderMemory = 0;  // bytes the format library may allocate at most; 0: none
};

class PhotoReader {
 public:
  virtual ~PhotoReader() = default;
  const PhotoHeader& header() const { return header_; }
  // The whole picture into `sink`, every pixel of the header's size exactly once or more.
  virtual void Decode(PixelSink& sink) = 0;

 protected:
  PhotoHeader header_;
};

// An open file that closes itself.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Readers for each format. `file` is positioned at the start; `fileSize` is its length.
std::unique_ptr<PhotoReader> OpenJpegReader(FilePtr file, std::uint64_t fileSize,
                                            const ReadLimits& limits);
std::unique_ptr<PhotoReader> OpenPngReader(FilePtr file, std::uint64_t fileSize,
                                           const ReadLimits& limits);
std::unique_ptr<PhotoReader> OpenBmpReader(FilePtr file, std::uint64_t fileSize,
                                           const ReadLimits& limits);
std::unique_ptr<PhotoReader> OpenTiffReader(FilePtr file, std::uint64_t fileSize,
                                            const ReadLimits& limits);

// Opens the photo at `path` (UTF-8) with the reader its extension names, after checking the
// signature. Throws PhotoImportError naming the file.
std::unique_ptr<PhotoReader> OpenPhotoReader(const std::string& path);

// Calls into C libraries that report errors by longjmp go through here: the jump target lies
// in a frame of its own that holds nothing with a destructor, and the caller's objects are
// never in a frame the jump leaves. False when the library jumped.
bool CallGuarded(std::jmp_buf& jump, void (*fn)(void*), void* context);
template <class F>
bool Guarded(std::jmp_buf& jump, F&& fn) {
  using Fn = std::remove_reference_t<F>;
  return CallGuarded(jump, [](void* c) { (*static_cast<Fn*>(c))(); }, &fn);
}

// Widens 8-bit samples to the sinks' 16-bit spans.
inline void Widen(const std::uint8_t* in, std::uint16_t* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
}

inline void PixelSink::PutNarrow(int x, int y, int count, const std::uint8_t* rgb,
                                 std::uint16_t* wide) {
  Widen(rgb, wide, 3 * static_cast<std::size_t>(count));
  Put(x, y, count, wide);
}

}  // namespace vq_photo
