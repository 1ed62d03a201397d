/*
 * Loads a viewer SWF into one uncompressed image, indexes its tags, and writes it back with
 * collected files and parameters spliced in. The constructor inflates a compressed body and
 * ParseViewer records where each tag starts and how long it is, while add and AddParam build
 * finished entries that AddEntry stores together with running byte totals. Save must put the total
 * length in front of the compressed data, so UncompressedLength works it out from those totals,
 * and it has to agree byte for byte with what Save and WriteCustomTag then emit. Add entries
 * before Save; after Release, Save refuses.
 */
#include "duvoziza/duvoziza.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zstream.h>

#include <algorithm>
#include <limits>

namespace {

// Tag bodies, entry sizes and the SWF's own length are 32-bit fields, so 64-bit sums are compared
// with this before they are narrowed.
constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();
constexpr unsigned kDoAbc = 82;
constexpr unsigned kEnd = 0;
// The stage rectangle written: a 5-bit field size of 30, four fields, three zero bits.
constexpr unsigned kRectBits = 30;
// 5 + 4 x 30 + 3 = 128 bits, which is 16 bytes. Change it together with kRectBits, since
// kHeaderBytes and the declared length build on it.
constexpr size_t kRectBytes = 16;
// A field holds a signed value of 30 bits.
constexpr std::uint64_t kMaxTwips = (1u << (kRectBits - 1)) - 1;
// The header after the signature and the length: rectangle, frame rate 25.0, one frame.
constexpr std::uint64_t kHeaderBytes = 8 + kRectBytes + 4;

// Least significant byte first, whatever the machine's byte order: 258 becomes 02 01 00 00.
void Append32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t Read32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Compares LastWrite with the request, so a short write counts as a failure. An empty block
// succeeds without touching the stream.
bool Put(wxOutputStream& out, const void* data, size_t size) {
  if (size == 0) return true;
  out.Write(data, size);
  return out.LastWrite() == size;
}

bool Put16(wxOutputStream& out, unsigned v) {
  const unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF),
                              static_cast<unsigned char>((v >> 8) & 0xFF)};
  return Put(out, b, 2);
}

bool Put32(wxOutputStream& out, std::uint32_t v) {
  std::vector<unsigned char> b;
  Append32(b, v);
  return Put(out, b.data(), b.size());
}

// Reads the whole file into `out` after its first `offset` bytes.
bool ReadFileInto(const wxString& path, std::vector<unsigned char>& out, size_t offset) {
  wxLogNull quiet;  // the callers report a missing file their own way
  wxFFile file(path, "rb");
  if (!file.IsOpened()) return false;
  // A negative length means that it could not be determined; it must be caught before the cast to
  // size_t turns it into a huge size.
  const wxFileOffset length = file.Length();
  if (length < 0) return false;
  // The bytes before `offset` are left for the caller to fill, which lets MakeFileEntry put its
  // prefix in front without moving the file's data.
  out.resize(offset + static_cast<size_t>(length));
  return static_cast<wxFileOffset>(file.Read(out.data() + offset, static_cast<size_t>(length))) ==
         length;
}

// Packs the stage rectangle, most significant bit first.
std::vector<unsigned char> StageRect(int width, int height) {
  auto twips = [](int pixels) {
    // Twips are twentieths of a pixel: 800 pixels give 16000. Negative sizes become 0 and huge
    // ones stop at 536870911, so the sign bit of the 30-bit field stays clear.
    const std::uint64_t t = static_cast<std::uint64_t>(std::max(pixels, 0)) * 20;
    return static_cast<std::uint32_t>(std::min(t, kMaxTwips));
  };
  std::vector<unsigned char> rect(kRectBytes, 0);
  size_t bit = 0;
  auto put = [&](std::uint32_t value, unsigned bits) {
    for (unsigned i = 0; i < bits; ++i, ++bit) {
      // The buffer starts as zeros, so only the one bits need setting; bit 0 of the stream is the
      // top bit of byte 0.
      if ((value >> (bits - 1 - i)) & 1u) rect[bit / 8] |= static_cast<unsigned char>(0x80 >> (bit % 8));
    }
  };
  // The order is fixed by the format: field size, then x minimum, x maximum, y minimum, y maximum.
  // The three padding bits are simply never written.
  put(kRectBits, 5);
  put(0, kRectBits);
  put(twips(width), kRectBits);
  put(0, kRectBits);
  put(twips(height), kRectBits);
  return rect;
}

}  // namespace

std::vector<unsigned char> EncodeSwfString(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  std::vector<unsigned char> out;
  out.reserve(4 + utf8.length());
  // The count is of UTF-8 bytes, not of characters: "é" is stored with the count 2.
  Append32(out, static_cast<std::uint32_t>(utf8.length()));
  out.insert(out.end(), utf8.data(), utf8.data() + utf8.length());
  return out;
}

bool ReadWholeFile(const wxString& path, std::vector<unsigned char>& bytes) {
  return ReadFileInto(path, bytes, 0);
}

bool InflateBuffer(const unsigned char* bytes, size_t size, size_t max_size,
                   std::vector<unsigned char>& out) {
  wxLogNull quiet;  // a damaged stream is the answer false
  wxMemoryInputStream in(bytes, size);
  wxZlibInputStream z(in, wxZLIB_ZLIB);
  out.clear();
  unsigned char buffer[1 << 16];
  for (;;) {
    z.Read(buffer, sizeof buffer);
    const size_t got = z.LastRead();
    // Compares with the room left instead of adding sizes, so nothing can wrap. With a limit of
    // 100000 and 65536 bytes already held, a chunk above 34464 is refused.
    if (got > max_size - std::min(max_size, out.size())) return false;
    out.insert(out.end(), buffer, buffer + got);
    // The end test precedes IsOk because a stream at its end is no longer "ok" either, and a
    // complete stream would be taken for a damaged one.
    if (got == 0 || z.Eof()) break;
    if (!z.IsOk()) return false;
  }
  return z.GetLastError() == wxSTREAM_EOF || z.GetLastError() == wxSTREAM_NO_ERROR;
}

SwfEntry MakeFileEntry(const wxString& path, const wxString& name, int kind) {
  const std::vector<unsigned char> encoded = EncodeSwfString(name);
  // Size field, encoded name and kind byte. A 100-byte file named "a.jpg" has a head of 4 + 9 + 1
  // = 14 bytes, and its entry states 114, counting the size field itself.
  const size_t head = 4 + encoded.size() + 1;
  auto entry = std::make_shared<std::vector<unsigned char>>();
  if (!ReadFileInto(path, *entry, head)) return nullptr;
  if (entry->size() > kMax32) return nullptr;
  std::vector<unsigned char> prefix;
  Append32(prefix, static_cast<std::uint32_t>(entry->size()));
  prefix.insert(prefix.end(), encoded.begin(), encoded.end());
  prefix.push_back(static_cast<unsigned char>(kind));
  std::copy(prefix.begin(), prefix.end(), entry->begin());
  return entry;
}

duvOziza::duvOziza(const wxString& viewer_path, int stage_width, int stage_height,
                   const wxString& root)
    : stageWidth_(stage_width), stageHeight_(stage_height), root_(root) {
  while (root_.length() > 1 && root_.EndsWith("/")) root_.RemoveLast();
  std::vector<unsigned char> file;
  if (!ReadWholeFile(viewer_path, file) || file.size() < 8) return;
  const bool compressed = file[0] == 'C';
  if (!(compressed || file[0] == 'F') || file[1] != 'W' || file[2] != 'S') return;
  if (compressed) {
    std::vector<unsigned char> body;
    // The declared length limits how far the body may inflate, so a small file cannot claim
    // unlimited memory. The first 8 bytes are never compressed and are copied as they are, which
    // gives both kinds of viewer the same layout.
    if (!InflateBuffer(file.data() + 8, file.size() - 8, Read32(&file[4]), body)) return;
    viewer_.assign(file.begin(), file.begin() + 8);
    viewer_.insert(viewer_.end(), body.begin(), body.end());
  } else {
    viewer_.swap(file);
  }
  ok_ = ParseViewer();
}

bool duvOziza::ParseViewer() {
  if (viewer_.size() < 9) return false;
  // The viewer's own stage rectangle is as long as its field size makes it.
  const unsigned bits = viewer_[8] >> 3;
  // The rectangle takes 5 + 4 x bits, rounded up to bytes, then come 4 bytes of frame rate and
  // count. With 15-bit fields that is 65 bits, 9 bytes, so the first tag starts at 21.
  size_t pos = 8 + (5 + 4 * bits + 7) / 8 + 4;
  if (pos > viewer_.size()) return false;
  while (pos < viewer_.size()) {
    if (pos + 2 > viewer_.size()) return false;
    const unsigned h = viewer_[pos] | static_cast<unsigned>(viewer_[pos + 1]) << 8;
    size_t head = 2;
    // The low 6 bits hold the length and the upper 10 the code. The value 63 announces a separate
    // 32-bit length, making the header 6 bytes long.
    std::uint64_t length = h & 63;
    if (length == 63) {
      if (pos + 6 > viewer_.size()) return false;
      length = Read32(&viewer_[pos + 2]);
      head = 6;
    }
    // The header is already known to fit, so the subtraction cannot go below zero; adding `length`
    // to the position is avoided.
    if (length > viewer_.size() - pos - head) return false;
    const Tag tag{pos, head + static_cast<size_t>(length), h >> 6};
    tags_.push_back(tag);
    if (tag.code == kDoAbc) ++doAbcCount_;
    pos += tag.size;
    if (tag.code == kEnd) break;
  }
  return true;
}

bool duvOziza::add(const wxString& path, int kind) {
  if (!wxFileExists(path)) {
    wxLogMessage("%s  not exist!", path);
    return false;
  }
  wxString name = path.AfterLast('/');
  // The slash is part of the comparison so that root "/tour" does not claim "/tour2/a.jpg".
  if (!root_.empty() && path.StartsWith(root_ + "/")) name = path.Mid(root_.length() + 1);
  const SwfEntry entry = MakeFileEntry(path, name, kind);
  if (!entry) {
    wxLogMessage("%s  cannot be read!", path);
    return false;
  }
  return AddEntry(kFileTag, entry);
}

bool duvOziza::AddParam(const wxString& name, const wxString& value) {
  // A parameter is just two encoded strings in a row, with neither the entry size nor the kind
  // byte of a file entry.
  auto entry = std::make_shared<std::vector<unsigned char>>(EncodeSwfString(name));
  const std::vector<unsigned char> v = EncodeSwfString(value);
  entry->insert(entry->end(), v.begin(), v.end());
  return AddEntry(kParamTag, entry);
}

// The one place where the lists grow, so the byte totals stay in step with them. A null entry is
// refused because WriteCustomTag dereferences each one.
bool duvOziza::AddEntry(int tag, const SwfEntry& entry) {
  if (!entry) return false;
  if (tag == kFileTag) {
    files_.push_back(entry);
    fileBytes_ += entry->size();
  } else if (tag == kParamTag) {
    params_.push_back(entry);
    paramBytes_ += entry->size();
  } else {
    return false;
  }
  return true;
}

std::uint64_t duvOziza::CustomTagSize(int tag) const {
  // Code and short length, long length, entry count, then the entries; an empty list still makes a
  // 10-byte tag.
  return 2 + 4 + 4 + (tag == kFileTag ? fileBytes_ : paramBytes_);
}

std::uint64_t duvOziza::UncompressedLength() const {
  std::uint64_t length = kHeaderBytes;
  for (const Tag& t : tags_) length += t.size;
  return length + static_cast<std::uint64_t>(doAbcCount_) *
                      (CustomTagSize(kFileTag) + CustomTagSize(kParamTag));
}

bool duvOziza::WriteCustomTag(int tag, wxOutputStream& out) const {
  if (tag != kFileTag && tag != kParamTag) return false;
  const std::vector<SwfEntry>& entries = tag == kFileTag ? files_ : params_;
  // The 6 header bytes are not part of the length a tag states.
  const std::uint64_t body = CustomTagSize(tag) - 6;
  if (body > kMax32 || entries.size() > kMax32) return false;
  // The length bits are always 63, choosing the long form even for small bodies, as CustomTagSize
  // assumes: tag 100 gives 6463.
  if (!Put16(out, static_cast<unsigned>(tag) * 64 + 63) ||
      !Put32(out, static_cast<std::uint32_t>(body)) ||
      !Put32(out, static_cast<std::uint32_t>(entries.size()))) {
    return false;
  }
  for (const SwfEntry& e : entries) {
    if (!Put(out, e->data(), e->size())) return false;
  }
  return true;
}

bool duvOziza::Save(const wxString& path) {
  if (!ok_) return false;
  const std::uint64_t length = UncompressedLength();
  // Checked before the file is opened, so a tour that is too large leaves an existing file
  // untouched.
  if (length > kMax32 || CustomTagSize(kFileTag) - 6 > kMax32) return false;
  wxLogNull quiet;  // the caller reports the failure
  wxFileOutputStream file(path);
  if (!file.IsOk()) return false;
  const unsigned char signature[4] = {'C', 'W', 'S', 14};
  bool ok = Put(file, signature, 4) && Put32(file, static_cast<std::uint32_t>(length));
  if (ok) {
    wxZlibOutputStream z(file, wxZ_DEFAULT_COMPRESSION, wxZLIB_ZLIB);
    const std::vector<unsigned char> rect = StageRect(stageWidth_, stageHeight_);
    // The frame rate is 8.8 fixed point with the fraction first, so 00 19 is 25.0; 01 00 is the
    // frame count.
    const unsigned char frames[4] = {0x00, 0x19, 0x01, 0x00};
    ok = Put(z, rect.data(), rect.size()) && Put(z, frames, 4);
    for (size_t i = 0; ok && i < tags_.size(); ++i) {
      // Both custom tags go before each DoABC tag, even when their lists are empty, which is what
      // UncompressedLength counts.
      if (tags_[i].code == kDoAbc) ok = WriteFileTag(z) && WriteParamTag(z);
      ok = ok && Put(z, &viewer_[tags_[i].offset], tags_[i].size);
    }
    // Close writes the rest of the compressed data, so it comes before the test of `ok` and before
    // the file itself is closed.
    ok = z.Close() && ok;
  }
  return file.Close() && ok;
}

void duvOziza::Release() {
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity. An
  // entry that others still share lives on until they drop it.
  std::vector<unsigned char>().swap(viewer_);
  std::vector<Tag>().swap(tags_);
  std::vector<SwfEntry>().swap(files_);
  std::vector<SwfEntry>().swap(params_);
  fileBytes_ = paramBytes_ = 0;
  doAbcCount_ = 0;
  ok_ = false;
}
