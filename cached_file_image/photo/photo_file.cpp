// Which files are photos, the size limit of an import, and the dispatch to the format readers.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <wx/string.h>

#include "cached_file_image/cfimage_manager.h"
#include "cached_file_image/photo/photo_reader.h"
#include "platform/memory.h"

namespace {

// A path passes through three stages: its extension names a format, the first bytes must confirm
// it, and the matching reader then parses the header. CheckPhotoFile stops after the second stage,
// while ReadPhotoHeader goes through all three and also weighs the import size against the limit.
// Reader errors are rethrown as PhotoImportError so that they name the file. The only state kept
// here is this atomic limit, where 0 means that none is set and PhotoImportLimit measures memory
// and swap space instead.
std::atomic<std::uint64_t> g_importLimit{0};

struct Signature {
  PhotoFormat format;
  const char* bytes;
  // Given explicitly because the TIFF signatures contain a zero byte, at which a string length
  // would stop.
  std::size_t length;
};
// TIFF comes in both byte orders and in its 64-bit form.
const Signature kSignatures[] = {
    {PhotoFormat::kJpeg, "\xFF\xD8\xFF", 3},
    {PhotoFormat::kPng, "\x89PNG\r\n\x1A\n", 8},
    {PhotoFormat::kTiff, "II*\0", 4},
    {PhotoFormat::kTiff, "MM\0*", 4},
    {PhotoFormat::kTiff, "II+\0", 4},
    {PhotoFormat::kTiff, "MM\0+", 4},
    {PhotoFormat::kBmp, "BM", 2},
};

bool Matches(const Signature& s, const unsigned char* head, std::size_t n) {
  // The length test comes first, so a file shorter than the signature fails without comparing
  // bytes that were never read.
  return n >= s.length && std::memcmp(head, s.bytes, s.length) == 0;
}

std::string Lower(std::string s) {
  for (char& c : s) {
    // Only ASCII letters change, whatever the locale, so the bytes of multi-byte UTF-8 characters
    // stay intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string Extension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "a.b/photo" has no extension, while
  // "a.b/photo.JPG" gives ".jpg".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return Lower(path.substr(dot));
}

// The folder the cached images' swap files go to.
std::string SwapFolder() {
  const std::string pattern = CFImageManager::Instance().SwapTemplate();
  const std::size_t slash = pattern.find_last_of('/');
  // A template without a slash is relative to the working directory. One whose only slash is the
  // first character would otherwise give an empty folder name.
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return pattern.substr(0, slash);
}

std::uint64_t SaturatingMul(std::uint64_t a, std::uint64_t b) {
  // The division detects overflow before it happens, and the test of a keeps it from dividing by
  // zero. An oversized product sticks at the maximum, so it compares as too large instead of
  // wrapping to a small number.
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}

std::string Size(std::uint64_t bytes) {
  char buf[64];
  const double gib = static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0);
  // 1536 MiB prints as "1.5 GiB", 512 MiB as "512.0 MiB".
  if (gib >= 1.0) {
    std::snprintf(buf, sizeof buf, "%.1f GiB", gib);
  } else {
    std::snprintf(buf, sizeof buf, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  }
  return buf;
}

std::string Narrow(const std::wstring& path) {
  const wxString wide(path);
  const wxScopedCharBuffer utf8 = wide.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

// Opens a regular file for reading without ever blocking on a FIFO or device.
vq_photo::FilePtr OpenRegularFile(const std::string& path, std::uint64_t& size) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer before its type could be checked.
  // O_NOCTTY keeps a terminal device from becoming the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw PhotoImportError(path, std::string("cannot open: ") + std::strerror(errno));
  struct stat st {};
  // The type is taken from the open descriptor, not the path, so the file checked is the one that
  // will be read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool dir = S_ISDIR(st.st_mode);
    ::close(fd);
    throw PhotoImportError(path, dir ? "is a folder, not a photo" : "is not a regular file");
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Nonblocking mode was needed only for the open; the stream gets a descriptor in normal mode.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    // Saved before close, which may overwrite errno. The descriptor is closed by hand because
    // fdopen takes it over only on success.
    const int e = errno;
    ::close(fd);
    throw PhotoImportError(path, std::string("cannot open: ") + std::strerror(e));
  }
  // The readers compare what a header declares with this size, taken once at opening.
  size = static_cast<std::uint64_t>(st.st_size);
  return vq_photo::FilePtr(f);
}

}  // namespace

const char* PhotoFormatName(PhotoFormat format) {
  switch (format) {
    case PhotoFormat::kJpeg: return "JPEG";
    case PhotoFormat::kPng: return "PNG";
    case PhotoFormat::kTiff: return "TIFF";
    case PhotoFormat::kBmp: return "BMP";
  }
  return "?";
}

PhotoImportError::PhotoImportError(const std::string& file, const std::string& reason)
    : std::runtime_error(file + ": " + reason), file_(file), reason_(reason) {}

// The format is written only when the extension is known; on false the caller's value is
// unchanged.
bool PhotoFormatFromExtension(const std::string& path, PhotoFormat& format) {
  const std::string ext = Extension(path);
  if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe") {
    format = PhotoFormat::kJpeg;
  } else if (ext == ".png") {
    format = PhotoFormat::kPng;
  } else if (ext == ".tif" || ext == ".tiff") {
    format = PhotoFormat::kTiff;
  } else if (ext == ".bmp") {
    format = PhotoFormat::kBmp;
  } else {
    return false;
  }
  return true;
}

namespace vq_photo {

bool CallGuarded(std::jmp_buf& jump, void (*fn)(void*), void* context) {
  // A longjmp to `jump` while fn runs returns here a second time with a nonzero value, hence
  // false. The buffer is valid only until this function returns, so fn has to be called from
  // inside it. The jump runs no destructors, so the frames it skips must not hold objects that
  // need them.
  if (setjmp(jump)) return false;
  fn(context);
  return true;
}

// The file at `path` opened after its extension and signature were checked.
FilePtr OpenChecked(const std::string& path, PhotoFormat& format, std::uint64_t& size) {
  // The extension is judged first, so a file with an unsupported one is never opened.
  if (!PhotoFormatFromExtension(path, format)) {
    const std::string ext = Extension(path);
    throw PhotoImportError(path, ext.empty() ? "has no extension naming a photo format"
                                             : "\"" + ext + "\" is not a supported photo format"
                                               " (JPEG, PNG, TIFF or BMP)");
  }
  FilePtr file = OpenRegularFile(path, size);
  unsigned char head[8] = {};
  // A short read is fine: n tells Matches how many bytes count.
  const std::size_t n = std::fread(head, 1, sizeof head, file.get());
  if (n == 0) throw PhotoImportError(path, "the file is empty");
  bool ok = false;
  const char* looksLike = nullptr;
  // The whole table is tried, as TIFF has several signatures and one match is enough. A match with
  // another format is remembered for the message, so a PNG named .jpg is reported as "it is PNG".
  for (const Signature& s : kSignatures) {
    if (!Matches(s, head, n)) continue;
    if (s.format == format) ok = true;
    else looksLike = PhotoFormatName(s.format);
  }
  if (!ok) {
    std::string why = std::string("the content is not ") + PhotoFormatName(format) +
                      " as the extension says";
    if (looksLike) why += std::string(" (it is ") + looksLike + ")";
    throw PhotoImportError(path, why);
  }
  // The signature check consumed up to 8 bytes, and the readers parse from the start of the file.
  std::rewind(file.get());
  return file;
}

std::unique_ptr<PhotoReader> OpenPhotoReader(const std::string& path) {
  PhotoFormat format = PhotoFormat::kJpeg;
  std::uint64_t size = 0;
  FilePtr file = OpenChecked(path, format, size);

  ReadLimits limits;
  // The import limit may include swap-folder space, which a decoder's own buffers cannot use, so
  // available memory caps it. If this comes out as 0, the JPEG reader sets no ceiling.
  limits.decoderMemory =
      std::min(PhotoImportLimit(), VQ::Platform::QueryMemoryStatus().availVirtual);
  try {
    switch (format) {
      case PhotoFormat::kJpeg: return OpenJpegReader(std::move(file), size, limits);
      case PhotoFormat::kPng: return OpenPngReader(std::move(file), size, limits);
      case PhotoFormat::kTiff: return OpenTiffReader(std::move(file), size, limits);
      case PhotoFormat::kBmp: return OpenBmpReader(std::move(file), size, limits);
    }
  } catch (const ReadError& e) {
    // Readers do not know the path, so it is added here. Other exception types pass through
    // unchanged.
    throw PhotoImportError(path, e.what());
  }
  throw PhotoImportError(path, "no reader");
}

}  // namespace vq_photo

// The header is not parsed, so a damaged photo with the right first bytes still passes. The file
// is closed again on return.
PhotoFormat CheckPhotoFile(const std::string& path) {
  PhotoFormat format = PhotoFormat::kJpeg;
  std::uint64_t size = 0;
  vq_photo::OpenChecked(path, format, size);
  return format;
}

PhotoHeader ReadPhotoHeader(const std::string& path) {
  // The header is copied, as the reader is destroyed at the end of this statement.
  const PhotoHeader h = vq_photo::OpenPhotoReader(path)->header();
  // A 16-bit sample counts as 2 bytes, one of 8 bits or fewer as 1. Code 1 stands for a single
  // copy, the smallest need.
  CheckPhotoImportSize(path, h, h.bitsPerSample > 8 ? h.bitsPerSample / 8 : 1, 1);
  return h;
}

PhotoHeader ReadPhotoHeader(const std::wstring& path) { return ReadPhotoHeader(Narrow(path)); }

std::uint64_t PhotoImportBytes(const PhotoHeader& header, int sampleBytes, int code) {
  // Codes 5 and 7 count three copies, 2, 3, 4, 6 and 8 two, and any other code one.
  const int copies = (code == 5 || code == 7) ? 3 : (code >= 2 && code <= 8) ? 2 : 1;
  std::uint64_t bytes = SaturatingMul(static_cast<std::uint64_t>(std::max(header.width, 0)),
                                      static_cast<std::uint64_t>(std::max(header.height, 0)));
  // Three samples per pixel are counted whatever the header's bands say: 6000 x 4000 at 1 byte is
  // 72,000,000 bytes, and 216,000,000 with code 5. Negative sizes were clamped to 0, which gives a
  // need of 0.
  bytes = SaturatingMul(bytes, 3u * static_cast<std::uint64_t>(std::max(sampleBytes, 1)));
  return SaturatingMul(bytes, static_cast<std::uint64_t>(copies));
}

// ReadPhotoHeader does not apply this test, so it can return a greyscale header; a caller that
// needs colour has to ask separately.
void CheckColourPhoto(const std::string& file, const PhotoHeader& header) {
  if (header.bands == 1 || header.bands == 2)
    throw PhotoImportError(file, "greyscale photos are not supported");
}

void CheckPhotoImportSize(const std::string& file, const PhotoHeader& header, int sampleBytes,
                          int code) {
  const std::uint64_t need = PhotoImportBytes(header, sampleBytes, code);
  // Used only to word the message; the comparison uses the effective limit, and a need equal to it
  // passes.
  const std::uint64_t setting = PhotoImportLimitSetting();
  const std::uint64_t limit = PhotoImportLimit();
  if (need <= limit) return;
  char dims[64];
  std::snprintf(dims, sizeof dims, "%d x %d pixels", header.width, header.height);
  throw PhotoImportError(
      file, std::string(dims) + " need " + Size(need) + " to import, more than the " +
                Size(limit) +
                (setting ? " of the import limit"
                         : " that memory and the free space of the swap folder can hold"));
}

// Storing 0 brings back the measured limit.
void SetPhotoImportLimit(std::uint64_t bytes) { g_importLimit.store(bytes); }

std::uint64_t PhotoImportLimitSetting() { return g_importLimit.load(); }

std::uint64_t PhotoImportLimit() {
  const std::uint64_t setting = g_importLimit.load();
  if (setting) return setting;
  // Measured anew on each call, so the answer follows memory and disk use and two calls may
  // differ.
  std::uint64_t total = VQ::Platform::QueryMemoryStatus().availVirtual;
  struct statvfs fs {};
  // f_bavail counts blocks of f_frsize bytes that unprivileged users may still take. If the call
  // fails, memory alone sets the limit.
  if (::statvfs(SwapFolder().c_str(), &fs) == 0)
    total += SaturatingMul(static_cast<std::uint64_t>(fs.f_bavail), fs.f_frsize);
  // Neither figure known: nothing to judge by.
  return total ? total : UINT64_MAX;
}
