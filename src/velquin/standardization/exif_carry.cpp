#include "velquin/standardization/exif_carry.h"

#include <exiv2/image.hpp>
#include <exiv2/tiffimage.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "velquin/app/velquin_app.h"

namespace velquin {
namespace {

std::string TextOf(const Exiv2::ExifData& block, const char* key) {
  const auto it = block.findKey(Exiv2::ExifKey(key));
  if (it == block.end()) return {};
  return it->toString();
}

// "%d/1 %d/1000000 0/1": whole degrees and millionths of a minute.
std::string CoordinateText(double value) {
  const double a = std::fabs(value);
  const double d = std::floor(a);
  // The small addend absorbs the binary error of a - d: 151 deg 12' 45" must give 12750000,
  // not 12749999.
  const double m = std::floor((a - d) * 60000000.0 + 1e-4);
  char text[64];
  std::snprintf(text, sizeof text, "%d/1 %d/1000000 0/1", static_cast<int>(d),
                static_cast<int>(m));
  return text;
}

void Remove(Exiv2::ExifData& block, const char* key) {
  const auto it = block.findKey(Exiv2::ExifKey(key));
  if (it != block.end()) block.erase(it);
}


// ---- Exif for a TIFF output without the whole file passing through memory. ----
// Exiv2 rewrites a TIFF whole in memory (the pixels included) to change its metadata. Here it
// rewrites a stand-in instead: the output's own first directory with one placeholder strip.
// The stand-in it returns is followed by the output's strips, copied file to file, and its
// strip tables are pointed at them.

constexpr std::uint16_t kStripOffsets = 273, kStripByteCounts = 279;
constexpr std::uint16_t kTileOffsets = 324, kTileByteCounts = 325;
constexpr std::uint16_t kShort = 3, kLong = 4;

struct ByteOrder {
  bool little = true;
  std::uint16_t Get16(const unsigned char* p) const {
    return little ? std::uint16_t(p[0] | p[1] << 8) : std::uint16_t(p[0] << 8 | p[1]);
  }
  std::uint32_t Get32(const unsigned char* p) const {
    return little ? std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24
                  : std::uint32_t(p[3]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[1]) << 16 |
                        std::uint32_t(p[0]) << 24;
  }
  void Put16(unsigned char* p, std::uint16_t v) const {
    p[little ? 0 : 1] = static_cast<unsigned char>(v);
    p[little ? 1 : 0] = static_cast<unsigned char>(v >> 8);
  }
  void Put32(unsigned char* p, std::uint32_t v) const {
    for (int i = 0; i < 4; ++i) p[little ? i : 3 - i] = static_cast<unsigned char>(v >> (8 * i));
  }
  // The byte order of a classic TIFF header; false for anything else (BigTIFF included).
  bool FromHeader(const unsigned char* h) {
    if (h[0] == 'I' && h[1] == 'I') little = true;
    else if (h[0] == 'M' && h[1] == 'M') little = false;
    else return false;
    return Get16(h + 2) == 42;
  }
};

int TypeBytes(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
  }
}

bool ReadAt(int fd, std::uint64_t at, void* data, std::size_t n) {
  auto* p = static_cast<unsigned char*>(data);
  while (n > 0) {
    const ssize_t r = ::pread(fd, p, n, static_cast<off_t>(at));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    at += static_cast<std::uint64_t>(r);
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

bool WriteAll(int fd, const unsigned char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// `n` bytes of `in` from `at` onto the end of `out`.
bool CopyRange(int in, std::uint64_t at, int out, std::uint64_t n) {
  loff_t from = static_cast<loff_t>(at);
  while (n > 0) {
    const ssize_t c = ::copy_file_range(in, &from, out, nullptr, static_cast<std::size_t>(n), 0);
    if (c < 0 && errno == EINTR) continue;
    if (c <= 0) break;
    n -= static_cast<std::uint64_t>(c);
  }
  std::vector<unsigned char> chunk(1 << 20);
  while (n > 0) {
    const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, chunk.size()));
    if (!ReadAt(in, static_cast<std::uint64_t>(from), chunk.data(), k) || !WriteAll(out, chunk.data(), k))
      return false;
    from += static_cast<loff_t>(k);
    n -= k;
  }
  return true;
}

struct Strips {
  std::vector<std::uint32_t> offsets, counts;
};

// The values of a strip table entry (SHORT or LONG).
bool ReadTable(int fd, const ByteOrder& bo, const unsigned char* entry, std::uint64_t file_size,
               std::vector<std::uint32_t>& values) {
  const std::uint16_t type = bo.Get16(entry + 2);
  const std::uint32_t count = bo.Get32(entry + 4);
  if ((type != kShort && type != kLong) || count == 0 || count > (1u << 26)) return false;
  const std::uint64_t bytes = std::uint64_t(count) * TypeBytes(type);
  std::vector<unsigned char> raw(static_cast<std::size_t>(bytes));
  if (bytes <= 4) {
    std::memcpy(raw.data(), entry + 8, static_cast<std::size_t>(bytes));
  } else {
    const std::uint32_t at = bo.Get32(entry + 8);
    if (at + bytes > file_size || !ReadAt(fd, at, raw.data(), raw.size())) return false;
  }
  values.resize(count);
  for (std::uint32_t i = 0; i < count; ++i)
    values[i] = type == kShort ? bo.Get16(&raw[2 * std::size_t(i)]) : bo.Get32(&raw[4 * std::size_t(i)]);
  return true;
}

// The stand-in of a one-image classic TIFF with strips: its first directory, every value
// copied, with one placeholder byte for the strips; `strips` gets the real ones.
bool MakeStandIn(int fd, std::uint64_t file_size, std::vector<unsigned char>& stand_in,
                 Strips& strips) {
  unsigned char header[8];
  ByteOrder bo;
  if (!ReadAt(fd, 0, header, 8) || !bo.FromHeader(header)) return false;
  const std::uint32_t ifd = bo.Get32(header + 4);
  unsigned char count_bytes[2];
  if (ifd < 8 || ifd + 2ull > file_size || !ReadAt(fd, ifd, count_bytes, 2)) return false;
  const std::uint16_t n = bo.Get16(count_bytes);
  std::vector<unsigned char> dir(std::size_t(n) * 12 + 4);
  if (n == 0 || ifd + 2ull + dir.size() > file_size || !ReadAt(fd, ifd + 2ull, dir.data(), dir.size()))
    return false;
  if (bo.Get32(&dir[std::size_t(n) * 12]) != 0) return false;  // more than one image
  stand_in.assign(8 + 2 + dir.size(), 0);
  std::memcpy(stand_in.data(), header, 4);
  bo.Put32(&stand_in[4], 8);
  bo.Put16(&stand_in[8], n);
  std::memcpy(&stand_in[10], dir.data(), dir.size());
  std::size_t strip_entry = 0, count_entry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char* e = &dir[12 * i];
    const std::uint16_t tag = bo.Get16(e), type = bo.Get16(e + 2);
    // Tiles, and directories of its own (sub-images, Exif, GPS, interoperability), whose
    // offsets the stand-in would not carry: the whole file goes through Exiv2 instead.
    if (tag == kTileOffsets || tag == kTileByteCounts || tag == 330 || tag == 34665 ||
        tag == 34853 || tag == 40965 || type == 13)
      return false;
    if (tag == kStripOffsets || tag == kStripByteCounts) {
      if (!ReadTable(fd, bo, e, file_size, tag == kStripOffsets ? strips.offsets : strips.counts))
        return false;
      (tag == kStripOffsets ? strip_entry : count_entry) = i + 1;
      continue;
    }
    const int unit = TypeBytes(type);
    if (unit == 0) return false;
    const std::uint64_t bytes = std::uint64_t(bo.Get32(e + 4)) * unit;
    if (bytes <= 4) continue;
    const std::uint32_t at = bo.Get32(e + 8);
    if (at + bytes > file_size || bytes > (1u << 24)) return false;
    if (stand_in.size() % 2) stand_in.push_back(0);
    const std::size_t place = stand_in.size();
    stand_in.resize(place + static_cast<std::size_t>(bytes));
    if (!ReadAt(fd, at, &stand_in[place], static_cast<std::size_t>(bytes))) return false;
    bo.Put32(&stand_in[10] + 12 * i + 8, static_cast<std::uint32_t>(place));
  }
  if (!strip_entry || !count_entry || strips.offsets.size() != strips.counts.size()) return false;
  for (std::size_t i = 0; i < strips.offsets.size(); ++i)
    if (std::uint64_t(strips.offsets[i]) + strips.counts[i] > file_size) return false;
  // The placeholder strip: one byte at the end.
  const std::uint32_t placeholder = static_cast<std::uint32_t>(stand_in.size());
  stand_in.push_back(0);
  unsigned char* e = &stand_in[10] + 12 * (strip_entry - 1);
  bo.Put16(e + 2, kLong);
  bo.Put32(e + 4, 1);
  bo.Put32(e + 8, placeholder);
  e = &stand_in[10] + 12 * (count_entry - 1);
  bo.Put16(e + 2, kLong);
  bo.Put32(e + 4, 1);
  bo.Put32(e + 8, 1);
  return true;
}

// The position of the entry `tag` of the first directory of `tiff`; 0 when there is none.
std::size_t FindEntry(const std::vector<unsigned char>& tiff, const ByteOrder& bo, std::uint16_t tag) {
  const std::uint32_t ifd = bo.Get32(&tiff[4]);
  if (ifd + 2ull > tiff.size()) return 0;
  const std::uint16_t n = bo.Get16(&tiff[ifd]);
  if (ifd + 2ull + 12ull * n > tiff.size()) return 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = ifd + 2 + 12 * i;
    if (bo.Get16(&tiff[at]) == tag) return at;
  }
  return 0;
}

// Writes `block` into the TIFF at `path` through a stand-in; false, with the file as it was,
// when the file is not a one-image classic TIFF with strips or anything fails.
bool WriteTiffExifBesideStrips(const Exiv2::ExifData& block, const std::string& path) {
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } close_in{in};
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::uint64_t file_size = static_cast<std::uint64_t>(st.st_size);
  std::vector<unsigned char> stand_in;
  Strips strips;
  if (!MakeStandIn(in, file_size, stand_in, strips)) return false;

  Exiv2::Image::AutoPtr image =
      Exiv2::ImageFactory::open(stand_in.data(), static_cast<long>(stand_in.size()));
  image->readMetadata();
  image->setExifData(block);
  image->writeMetadata();
  Exiv2::BasicIo& io = image->io();
  if (io.open() != 0) return false;
  const long written = io.size();
  std::vector<unsigned char> head(static_cast<std::size_t>(std::max(0L, written)));
  const bool read = written >= 8 && io.seek(0, Exiv2::BasicIo::beg) == 0 &&
                    io.read(head.data(), written) == written;
  io.close();
  ByteOrder bo;
  if (!read || !bo.FromHeader(head.data())) return false;
  const std::size_t strip_entry = FindEntry(head, bo, kStripOffsets);
  const std::size_t count_entry = FindEntry(head, bo, kStripByteCounts);
  if (!strip_entry || !count_entry || bo.Get32(&head[strip_entry + 4]) != 1 ||
      bo.Get32(&head[count_entry + 4]) != 1)
    return false;

  // The stand-in, the two tables, then the strips in their order.
  const std::size_t n = strips.offsets.size();
  while (head.size() % 4) head.push_back(0);
  const std::uint64_t tables = head.size();
  const std::uint64_t data = n > 1 ? tables + 8ull * n : tables;
  std::uint64_t end = data;
  std::vector<unsigned char> table_bytes(n > 1 ? 8 * n : 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (n > 1) {
      bo.Put32(&table_bytes[4 * i], static_cast<std::uint32_t>(end));
      bo.Put32(&table_bytes[4 * (n + i)], strips.counts[i]);
    }
    end += strips.counts[i];
  }
  if (end > 0xFFFFFFFFull) return false;
  bo.Put16(&head[strip_entry + 2], kLong);
  bo.Put32(&head[strip_entry + 4], static_cast<std::uint32_t>(n));
  bo.Put32(&head[strip_entry + 8], static_cast<std::uint32_t>(n > 1 ? tables : data));
  bo.Put16(&head[count_entry + 2], kLong);
  bo.Put32(&head[count_entry + 4], static_cast<std::uint32_t>(n));
  bo.Put32(&head[count_entry + 8], n > 1 ? static_cast<std::uint32_t>(tables + 4 * n) : strips.counts[0]);

  std::string temp = path + ".exifXXXXXX";
  const int out = ::mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) return false;
  bool ok = WriteAll(out, head.data(), head.size()) &&
            WriteAll(out, table_bytes.data(), table_bytes.size());
  for (std::size_t i = 0; ok && i < n;) {
    // Strips that follow each other in the file go in one copy.
    std::size_t j = i + 1;
    std::uint64_t length = strips.counts[i];
    while (j < n && std::uint64_t(strips.offsets[j]) == strips.offsets[i] + length) length += strips.counts[j++];
    ok = CopyRange(in, strips.offsets[i], out, length);
    i = j;
  }
  ok = ::fchmod(out, st.st_mode & 07777) == 0 && ok;
  ok = ::close(out) == 0 && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}
}  // namespace

bool ParseExifGpsCoordinate(const std::string& text, double& degrees) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; in >> part;) parts.push_back(part);
  if (parts.size() < 3) return false;
  double value = 0;
  const double scale[3] = {1.0, 60.0, 3600.0};
  for (int i = 0; i < 3; ++i) {
    const std::size_t slash = parts[i].find('/');
    if (slash == std::string::npos) return false;
    char* end = nullptr;
    const long long num = std::strtoll(parts[i].c_str(), &end, 10);
    if (end != parts[i].c_str() + slash) return false;
    const char* den_text = parts[i].c_str() + slash + 1;
    const long long den = std::strtoll(den_text, &end, 10);
    if (end == den_text || *end != '\0' || den == 0) return false;
    value += static_cast<double>(num) / (static_cast<double>(den) * scale[i]);
  }
  degrees = value;
  return true;
}

ExifGpsPosition ReadExifGpsPosition(Exiv2::ExifData block) {
  ExifGpsPosition gps;
  if (block.empty()) return gps;
  const std::string lon_ref = TextOf(block, "Exif.GPSInfo.GPSLongitudeRef");
  const std::string lon = TextOf(block, "Exif.GPSInfo.GPSLongitude");
  double value = 0;
  if (!lon_ref.empty() && !lon.empty() && ParseExifGpsCoordinate(lon, value)) {
    gps.longitude = lon_ref == "W" ? -value : value;
    gps.has_longitude = true;
  }
  const std::string lat_ref = TextOf(block, "Exif.GPSInfo.GPSLatitudeRef");
  const std::string lat = TextOf(block, "Exif.GPSInfo.GPSLatitude");
  if (!lat_ref.empty() && !lat.empty() && ParseExifGpsCoordinate(lat, value)) {
    gps.latitude = lat_ref == "S" ? -value : value;
    gps.has_latitude = true;
  }
  const std::string dir_ref = TextOf(block, "Exif.GPSInfo.GPSImgDirectionRef");
  const auto dir = block.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSImgDirection"));
  if (!dir_ref.empty() && dir != block.end() && dir->count() > 0) {
    const Exiv2::Rational r = dir->toRational(0);
    if (r.second != 0) {
      gps.direction = static_cast<double>(r.first) / r.second;
      gps.has_direction = std::isfinite(gps.direction);
      gps.direction_ref = dir_ref;
    }
  }
  return gps;
}

Exiv2::ExifData BuildConvertedExif(const std::string& source_utf8) {
  Exiv2::ExifData block;
  try {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(source_utf8);
    image->readMetadata();
    block = image->exifData();
  } catch (...) {
    block.clear();
  }
  const ExifGpsPosition gps = ReadExifGpsPosition(block);
  // The Exif standard's types (SHORT, RATIONAL), which strict readers insist on.
  block["Exif.Image.Orientation"] = uint16_t(1);
  block["Exif.Image.Software"] =
      std::string((VelquinApp::GetProductName() + VelquinApp::GetVersionNum()).utf8_str().data());
  block["Exif.Image.ResolutionUnit"] = uint16_t(2);  // inches, the unit of the 300 below
  if (gps.has_longitude) {
    block["Exif.GPSInfo.GPSLongitudeRef"] = std::string(gps.longitude >= 0 ? "E" : "W");
    block["Exif.GPSInfo.GPSLongitude"] = CoordinateText(gps.longitude);
  }
  if (gps.has_latitude) {
    block["Exif.GPSInfo.GPSLatitudeRef"] = std::string(gps.latitude >= 0 ? "N" : "S");
    block["Exif.GPSInfo.GPSLatitude"] = CoordinateText(gps.latitude);
  }
  if (gps.has_direction) {
    // Truncated toward zero, then folded into 0..359.
    const long long t = static_cast<long long>(gps.direction);
    const long long r = ((t % 360) + 360) % 360;
    block["Exif.GPSInfo.GPSImgDirectionRef"] = std::string(gps.direction_ref == "M" ? "M" : "T");
    block["Exif.GPSInfo.GPSImgDirection"] = std::to_string(r) + "/1";
  }
  for (const char* key :
       {"Exif.Photo.FocalPlaneXResolution", "Exif.Photo.FocalPlaneYResolution",
        "Exif.Photo.FocalPlaneResolutionUnit", "Exif.Photo.DateTimeOriginal",
        "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"}) {
    Remove(block, key);
  }
  // The thumbnail directory (IFD1): the output carries no embedded thumbnail.
  for (auto it = block.begin(); it != block.end();) {
    if (it->groupName() == "Thumbnail")
      it = block.erase(it);
    else
      ++it;
  }
  return block;
}

void WriteConvertedExif(const std::string& source_utf8, const std::string& output_utf8) {
  try {
    Exiv2::ExifData block = BuildConvertedExif(source_utf8);
    block["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
    block["Exif.Image.YResolution"] = Exiv2::URational(300, 1);
    if (Exiv2::ImageFactory::getType(output_utf8) == Exiv2::ImageType::tiff) {
      try {
        if (WriteTiffExifBesideStrips(block, output_utf8)) return;
      } catch (...) {
        // Exiv2 refused the stand-in: the whole file goes through it as before.
      }
    }
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(output_utf8);
    image->readMetadata();
    image->setExifData(block);
    image->writeMetadata();
  } catch (...) {
    // A format without Exif support, or a file Exiv2 cannot rewrite: the output stays as is.
  }
}

}  // namespace velquin
