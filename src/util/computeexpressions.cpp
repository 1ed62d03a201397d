#include "util/computeexpressions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/files.h"
#include "util/des.h"

namespace VQ::Util {
namespace {

constexpr std::size_t kChunk = 1 << 16;  // a multiple of the block size
static_assert(kChunk % 8 == 0);

std::string ToUtf8(const wxString& s) {
  const wxScopedCharBuffer buf = s.utf8_str();
  return std::string(buf.data(), buf.length());
}

bool MakeContext(const std::string& keyText, int mode, DesContext& ctx) {
  if (keyText.empty() || keyText.size() > 8) {
    wxLogError("Invalid file cipher key");
    return false;
  }
  unsigned char key[8] = {};
  std::memcpy(key, keyText.data(), keyText.size());
  DesKeySchedule(ctx, key, mode);
  return true;
}

void CryptBlocks(const DesContext& ctx, unsigned char* data, std::size_t n) {
  const DesDetail::Engine& eng = DesDetail::StandardEngine();
  for (std::size_t off = 0; off + 8 <= n; off += 8) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | data[off + i];
    v = DesDetail::Crypt(eng, ctx.roundKeys.data(), v);
    for (int i = 7; i >= 0; --i) {
      data[off + i] = static_cast<unsigned char>(v);
      v >>= 8;
    }
  }
}

// Reads until `n` bytes or end of file; -1 on error.
long ReadFull(int fd, unsigned char* buf, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, buf + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return static_cast<long>(got);
}

bool WriteAll(int fd, const unsigned char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

// Appends UTF-8 bytes to a wide text as they come; a character split between two calls comes
// out whole, and a malformed sequence becomes U+FFFD.
class Utf8Appender {
 public:
  explicit Utf8Appender(wxString* text) : text_(text) {}

  void Feed(const unsigned char* data, std::size_t n) {
    if (!text_) return;
    std::wstring out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) Byte(data[i], out);
    text_->append(out);
  }

  void Finish() {
    if (!text_ || need_ == 0) return;
    std::wstring out;
    out.push_back(kReplacement);
    need_ = 0;
    text_->append(out);
  }

 private:
  static constexpr wchar_t kReplacement = 0xFFFD;

  void Byte(unsigned char b, std::wstring& out) {
    if (need_ > 0) {
      if ((b & 0xC0) == 0x80) {
        cp_ = (cp_ << 6) | (b & 0x3F);
        if (--need_ == 0) Emit(out);
        return;
      }
      out.push_back(kReplacement);  // sequence cut short; the byte starts afresh
      need_ = 0;
    }
    if (b < 0x80) {
      out.push_back(static_cast<wchar_t>(b));
    } else if ((b & 0xE0) == 0xC0) {
      Start(b & 0x1F, 1, 0x80);
    } else if ((b & 0xF0) == 0xE0) {
      Start(b & 0x0F, 2, 0x800);
    } else if ((b & 0xF8) == 0xF0) {
      Start(b & 0x07, 3, 0x10000);
    } else {
      out.push_back(kReplacement);
    }
  }

  void Start(std::uint32_t bits, int need, std::uint32_t min) {
    cp_ = bits;
    need_ = need;
    min_ = min;
  }

  void Emit(std::wstring& out) {
    if (cp_ < min_ || cp_ > 0x10FFFF || (cp_ >= 0xD800 && cp_ <= 0xDFFF)) {
      out.push_back(kReplacement);
    } else if (sizeof(wchar_t) == 2 && cp_ > 0xFFFF) {
      const std::uint32_t v = cp_ - 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(cp_));
    }
  }

  wxString* text_;
  std::uint32_t cp_ = 0;
  std::uint32_t min_ = 0;
  int need_ = 0;
};

using Sink = std::function<bool(const unsigned char*, std::size_t)>;

bool DecipherInto(const wxString& path, const std::string& keyText, const Sink& sink) {
  if (path.empty()) return false;
  DesContext ctx;
  if (!MakeContext(keyText, kDesDecipher, ctx)) return false;
  const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  FdCloser closer(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size % 8 != 0) return false;
  std::vector<unsigned char> buf(kChunk);
  std::uint64_t remaining = static_cast<std::uint64_t>(st.st_size);
  while (remaining > 0) {
    const std::size_t want = remaining < kChunk ? static_cast<std::size_t>(remaining) : kChunk;
    const long got = ReadFull(fd, buf.data(), want);
    const std::size_t whole = got > 0 ? (static_cast<std::size_t>(got) / 8) * 8 : 0;
    CryptBlocks(ctx, buf.data(), whole);
    if (whole > 0 && !sink(buf.data(), whole)) return false;
    if (got < 0 || static_cast<std::size_t>(got) < want) return false;
    remaining -= want;
  }
  return true;
}

}  // namespace

bool Encrypt(const wxString& path, const std::string& keyText) {
  if (path.empty()) return false;
  DesContext ctx;
  if (!MakeContext(keyText, kDesEncipher, ctx)) return false;

  // Through a symlink the file it names is enciphered, as an in-place write would do.
  std::string target = ToUtf8(path);
  struct stat lst {};
  if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    target = VQ::Platform::CanonicalPath(target);
    if (target.empty()) return false;
  }
  // The file must exist and be writable, as for an in-place update.
  const int in = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
  if (in < 0) return false;
  FdCloser inCloser(in);
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) return false;

  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string tmpl = (slash == std::string::npos ? std::string() : dir) + "." + base + ".enc-XXXXXX";
  std::vector<char> tmpName(tmpl.begin(), tmpl.end());
  tmpName.push_back('\0');
  const int out = ::mkostemp(tmpName.data(), O_CLOEXEC);
  if (out < 0) {
    wxLogError("Error writing file");
    return false;
  }
  bool ok = true;
  {
    FdCloser outCloser(out);
    std::vector<unsigned char> buf(kChunk);
    for (;;) {
      const long got = ReadFull(in, buf.data(), kChunk);
      if (got < 0) {
        wxLogError("Error reading file");
        ok = false;
        break;
      }
      if (got == 0) break;
      const std::size_t n = static_cast<std::size_t>(got);
      const std::size_t padded = (n + 7) / 8 * 8;
      std::memset(buf.data() + n, ' ', padded - n);
      CryptBlocks(ctx, buf.data(), padded);
      if (!WriteAll(out, buf.data(), padded)) {
        wxLogError("Error writing file");
        ok = false;
        break;
      }
      if (n < kChunk) break;
    }
    if (ok) {
      ::fchmod(out, st.st_mode & 07777);
      if (::fsync(out) != 0) {
        wxLogError("Error writing file");
        ok = false;
      }
    }
  }
  if (ok && ::rename(tmpName.data(), target.c_str()) != 0) {
    wxLogError("Error writing file");
    ok = false;
  }
  if (!ok) {
    ::unlink(tmpName.data());
    return false;
  }
  // Make the rename itself durable.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

bool DecryptFileToString(const wxString& path, wxString* text, const std::string& keyText) {
  Utf8Appender appender(text);
  const bool ok = DecipherInto(path, keyText, [&](const unsigned char* d, std::size_t n) {
    appender.Feed(d, n);
    return true;
  });
  appender.Finish();
  return ok;
}

bool DecryptFile(const wxString& path, std::ostream& out, const std::string& keyText) {
  return DecipherInto(path, keyText, [&](const unsigned char* d, std::size_t n) {
    out.write(reinterpret_cast<const char*>(d), static_cast<std::streamsize>(n));
    return static_cast<bool>(out);
  });
}

}  // namespace VQ::Util
