/*
 * Judges from a few small reads whether a file on disk looks complete, and throws when it does
 * not. CheckFinishedFile picks one of three checks by the lower-cased extension, opens the file
 * once and hands the descriptor and the size from fstat to that check. The checks read by absolute
 * position through ReadAt, so no file offset has to be kept between reads. Pixel data is not
 * decoded.
 */
#include "velquin/production/export/finished_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace velquin {

namespace {

std::string LowerExtension(const std::string& path) {
  // A dot before the last slash belongs to a folder name: "out.d/pano" yields an empty extension,
  // for which no check is chosen.
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// Reads `n` bytes at `offset`; false when the file holds fewer.
bool ReadAt(int fd, std::uint64_t offset, unsigned char* out, std::size_t n) {
  while (n > 0) {
    const ssize_t r = ::pread(fd, out, n, static_cast<off_t>(offset));
    // pread may deliver less than was asked, so the loop continues from where it stopped. An
    // interrupted call is repeated; 0, the end of the file, counts as failure.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    out += r;
    offset += static_cast<std::uint64_t>(r);
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

std::uint32_t Little32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint32_t Big32(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
         std::uint32_t(p[3]);
}

bool BmpIsWhole(int fd, std::uint64_t size) {
  unsigned char h[30];
  if (!ReadAt(fd, 0, h, sizeof h) || h[0] != 'B' || h[1] != 'M') return false;
  const std::uint64_t offset = Little32(h + 10);
  const std::int64_t width = static_cast<std::int32_t>(Little32(h + 18));
  // A negative height marks rows stored top down. It is held in 64 bits so that negating the
  // smallest 32-bit value cannot overflow.
  const std::int64_t height = static_cast<std::int32_t>(Little32(h + 22));
  const std::uint64_t bits = std::uint64_t(h[28]) | std::uint64_t(h[29]) << 8;
  if (width <= 0 || height == 0 || bits == 0) return false;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives 16
  // bytes.
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
  return size == offset + stride * rows;
}

bool PngIsWhole(int fd, std::uint64_t size) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  unsigned char buf[8];
  if (!ReadAt(fd, 0, buf, 8) || std::memcmp(buf, kSignature, 8) != 0) return false;
  std::uint64_t at = 8;
  while (at + 12 <= size) {
    if (!ReadAt(fd, at, buf, 8)) return false;
    // A chunk takes 12 bytes besides its data (length, type, CRC): an empty IEND at 100 must end
    // the file at 112.
    const std::uint64_t next = at + 12 + Big32(buf);
    if (next > size) return false;
    if (std::memcmp(buf + 4, "IEND", 4) == 0) return next == size;
    at = next;
  }
  return false;
}

bool JpegIsWhole(int fd, std::uint64_t size) {
  unsigned char start[2], end[2];
  return size >= 4 && ReadAt(fd, 0, start, 2) && ReadAt(fd, size - 2, end, 2) &&
         start[0] == 0xff && start[1] == 0xd8 && end[0] == 0xff && end[1] == 0xd9;
}

}  // namespace

IncompleteFileError::IncompleteFileError(const std::string& path)
    : std::runtime_error("the file " + path + " was not written completely"), path_(path) {}

void CheckFinishedFile(const std::string& path) {
  const std::string ext = LowerExtension(path);
  bool (*whole)(int, std::uint64_t) = nullptr;
  if (ext == "bmp") whole = BmpIsWhole;
  if (ext == "png") whole = PngIsWhole;
  if (ext == "jpg" || ext == "jpeg") whole = JpegIsWhole;
  if (!whole) return;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  // The chain stops at the first failure, so a file that cannot be opened or measured is also
  // reported as incomplete. The descriptor is closed before the throw.
  const bool ok = fd >= 0 && ::fstat(fd, &st) == 0 &&
                  whole(fd, static_cast<std::uint64_t>(st.st_size));
  if (fd >= 0) ::close(fd);
  if (!ok) throw IncompleteFileError(path);
}

}  // namespace velquin
