/*
 * Writes an RGB or RGBA TIFF whose strips are compressed in parallel. WriteStripTiff pulls rows
 * from the source in batches, OpenMP tasks encode each strip through a private in-memory TIFF
 * (CompressStrip), and one thread at a time appends the finished bytes to the real file as raw
 * strips. SetFields describes both kinds of TIFF, so the raw strips match the file's tags. Library
 * messages go into strings that become the text of the exceptions.
 */
#include "velquin/production/tiff_strips.h"

#include <omp.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>
#include <memory>
#include <vector>

namespace velquin {

namespace {

// Names are matched exactly, in upper case; an empty one means no compression, and -1 marks an
// unknown one.
int CompressionCode(const std::string& text) {
  if (text.empty() || text == "NONE") return COMPRESSION_NONE;
  if (text == "LZW") return COMPRESSION_LZW;
  if (text == "DEFLATE") return COMPRESSION_ADOBE_DEFLATE;
  if (text == "PACKBITS") return COMPRESSION_PACKBITS;
  return -1;
}

// Collects the TIFF library's messages of one handle instead of printing them.
int CollectError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  std::string& out = *static_cast<std::string*>(user);
  // Keeps the first message only, so a later one that follows from it cannot hide the cause.
  if (out.empty()) out = std::string(module ? module : "TIFF") + ": " + text;
  // Non-zero tells the library that the message is handled, which keeps it from the global
  // handler.
  return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Owns the open options of one handle. The string behind `errors` must outlive the TIFF opened
// with them, because the handler writes to it until the handle is closed.
struct OpenOptions {
  explicit OpenOptions(std::string* errors) : options(TIFFOpenOptionsAlloc()) {
    TIFFOpenOptionsSetErrorHandlerExtR(options, CollectError, errors);
    TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
  }
  ~OpenOptions() { TIFFOpenOptionsFree(options); }
  OpenOptions(const OpenOptions&) = delete;
  OpenOptions& operator=(const OpenOptions&) = delete;
  TIFFOpenOptions* options;
};

// TIFFSetField is variadic, so nothing converts the arguments: the casts give each tag the exact
// type the library reads for it.
void SetFields(TIFF* tif, const TiffLayout& l, int code, int height, int rowsPerStrip) {
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(l.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(l.bits));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(l.samples));
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, static_cast<uint16_t>(SAMPLEFORMAT_UINT));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<uint16_t>(PHOTOMETRIC_RGB));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, static_cast<uint16_t>(PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<uint16_t>(code));
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(rowsPerStrip));
  // The fourth sample needs this tag to be read as alpha; unassociated means that the colours are
  // not multiplied by it.
  if (l.samples == 4) {
    const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(1), extra);
  }
  if (l.resolution > 0) {
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, l.resolution);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, l.resolution);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, static_cast<uint16_t>(RESUNIT_INCH));
  }
}

// A TIFF stream in memory: one strip is encoded into it by the library's codec and its bytes
// taken out again.
struct MemoryStream {
  std::vector<char> bytes;
  toff_t at = 0;

  static tmsize_t Read(thandle_t, void*, tmsize_t) { return 0; }
  static tmsize_t Write(thandle_t h, void* data, tmsize_t n) {
    auto* s = static_cast<MemoryStream*>(h);
    const std::size_t end = static_cast<std::size_t>(s->at) + static_cast<std::size_t>(n);
    // Grows only when the write passes the end; a write after a seek back, as for the header,
    // overwrites in place.
    if (end > s->bytes.size()) s->bytes.resize(end);
    std::memcpy(s->bytes.data() + s->at, data, static_cast<std::size_t>(n));
    s->at += n;
    return n;
  }
  static toff_t Seek(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<MemoryStream*>(h);
    const toff_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->bytes.size() : 0;
    s->at = base + off;
    return s->at;
  }
  static int Close(thandle_t) { return 0; }
  static toff_t Size(thandle_t h) { return static_cast<MemoryStream*>(h)->bytes.size(); }
  // Returning 0 says that the stream cannot be memory-mapped.
  static int Map(thandle_t, void**, toff_t*) { return 0; }
  static void Unmap(thandle_t, void*, toff_t) {}
};

// The compressed bytes of one strip of `rows` rows.
bool CompressStrip(const TiffLayout& l, int code, int rows, void* raw, std::size_t rawBytes,
                   std::vector<char>& out, std::string& error) {
  MemoryStream stream;
  OpenOptions options(&error);
  // Each call has its own handle and stream, so tasks can run this side by side without locking.
  TIFF* tif = TIFFClientOpenExt("strip", "w", &stream, MemoryStream::Read, MemoryStream::Write,
                                MemoryStream::Seek, MemoryStream::Close, MemoryStream::Size,
                                MemoryStream::Map, MemoryStream::Unmap, options.options);
  if (!tif) return false;
  // Height and rows per strip are both `rows`, which makes the image exactly one strip, number 0.
  SetFields(tif, l, code, rows, rows);
  bool ok = TIFFWriteEncodedStrip(tif, 0, raw, static_cast<tmsize_t>(rawBytes)) >= 0;
  if (ok) {
    toff_t* offsets = nullptr;
    toff_t* counts = nullptr;
    // The stream holds the TIFF header besides the strip, so the strip's place is looked up and
    // checked against the stream's size before it is cut out.
    ok = TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) == 1 &&
         TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) == 1 && offsets && counts &&
         offsets[0] + counts[0] <= stream.bytes.size();
    if (ok) out.assign(stream.bytes.begin() + offsets[0], stream.bytes.begin() + offsets[0] + counts[0]);
  }
  // Nothing more is written: the strip's bytes are all this stream was for.
  TIFFCleanup(tif);
  return ok;
}

}  // namespace

// A known name is not enough: the codec must also be built into the library in use. The sign test
// comes first because -1 would turn into a valid-looking 16-bit code.
bool TiffCompressionKnown(const std::string& compression) {
  const int code = CompressionCode(compression);
  return code >= 0 && TIFFIsCODECConfigured(static_cast<uint16_t>(code));
}

// Refuses an unknown compression before the file is opened, so an existing file at `path` is not
// truncated for it. `source` is called for ascending, adjacent row ranges, one call at a time, but
// after the first batch possibly on another thread than the caller's.
void WriteStripTiff(const std::string& path, const TiffLayout& l, const TiffRowSource& source) {
  if (!TiffCompressionKnown(l.compression))
    throw TiffCompressionRefused("TIFF compression not supported: " + l.compression);
  const int code = CompressionCode(l.compression);
  const std::size_t rowBytes = std::size_t(l.width) * l.samples * (l.bits / 8);
  // About 1 MiB of samples per strip: enough strips to share out, few enough to stay cheap.
  const int rowsPerStrip =
      static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(l.height, (1u << 20) / rowBytes)));
  // Rounded up. For 10000 pixels of four 16-bit samples a row is 80000 bytes and a strip 13 rows;
  // 5000 rows then make 385 strips, the last with 8 rows.
  const int strips = (l.height + rowsPerStrip - 1) / rowsPerStrip;
  // Classic TIFF has 32-bit offsets and ends at 4 GiB. The packed size is not known yet, so the
  // raw size decides, with half a GiB in reserve.
  const bool big = double(rowBytes) * l.height > 3.5 * 1073741824.0;

  // Declared before the guard and so destroyed after it: closing the file can still report into
  // this string.
  std::string error;
  OpenOptions options(&error);
  TIFF* tif = TIFFOpenExt(path.c_str(), big ? "w8" : "w", options.options);
  if (!tif) throw std::runtime_error(error.empty() ? "cannot create " + path : error);
  std::unique_ptr<TIFF, void (*)(TIFF*)> guard(tif, TIFFClose);
  SetFields(tif, l, code, l.height, rowsPerStrip);

  // A pipeline of batches of strips: while the workers compress batch b, the one thread that
  // reads rows writes batch b - 1 and fetches batch b + 1. Two sets of buffers take turns.
  const int batch = std::max(1, 2 * omp_get_max_threads());
  // With 8 threads a batch is 16 strips, so 385 strips make 25 batches and the last holds a single
  // strip.
  const int batches = (strips + batch - 1) / batch;
  const std::size_t batchBytes = rowBytes * rowsPerStrip * std::min(batch, strips);
  std::vector<char> raw[2] = {std::vector<char>(batchBytes),
                              std::vector<char>(batches > 1 ? batchBytes : 0)};
  std::vector<std::vector<char>> packed[2] = {std::vector<std::vector<char>>(batch),
                                              std::vector<std::vector<char>>(batch)};
  std::vector<std::string> errors[2] = {std::vector<std::string>(batch),
                                        std::vector<std::string>(batch)};
  // Chars rather than bool: vector<bool> packs its flags into shared bytes, and tasks setting
  // neighbouring flags would race.
  std::vector<char> done[2] = {std::vector<char>(batch), std::vector<char>(batch)};
  auto rowsOf = [&](int b) {
    const int y0 = b * batch * rowsPerStrip;
    return std::make_pair(y0, std::min(l.height - y0, batch * rowsPerStrip));
  };
  // Runs only while no other thread uses `tif`. A task's failure surfaces here, as an exception
  // with the text kept for its strip.
  auto write = [&](int b) {
    const int count = std::min(batch, strips - b * batch);
    for (int k = 0; k < count; ++k) {
      if (!done[b % 2][k])
        throw std::runtime_error(errors[b % 2][k].empty() ? "TIFF strip compression failed"
                                                          : errors[b % 2][k]);
      const std::vector<char>& bytes = packed[b % 2][k];
      if (TIFFWriteRawStrip(tif, static_cast<uint32_t>(b * batch + k),
                            const_cast<char*>(bytes.data()),
                            static_cast<tmsize_t>(bytes.size())) < 0)
        throw std::runtime_error(error.empty() ? "cannot write " + path : error);
    }
  };
  std::exception_ptr failure;
  {
    // The first batch is read before the parallel region, so an exception from `source` leaves the
    // function directly.
    const auto first = rowsOf(0);
    source(first.first, first.second, raw[0].data());
  }
#pragma omp parallel
#pragma omp single
  {
    for (int b = 0; b < batches && !failure; ++b) {
      const int rows = rowsOf(b).second;
      const int count = std::min(batch, strips - b * batch);
      for (int k = 0; k < count; ++k) {
#pragma omp task firstprivate(b, k, rows)
        {
          // Only the image's last strip can be shorter: with 8 rows left and 13 per strip, it gets
          // 8.
          const int stripRows = std::min(rowsPerStrip, rows - k * rowsPerStrip);
          char* data = raw[b % 2].data() + rowBytes * rowsPerStrip * k;
          try {
            done[b % 2][k] = CompressStrip(l, code, stripRows, data, rowBytes * stripRows,
                                           packed[b % 2][k], errors[b % 2][k]);
          } catch (const std::exception& e) {  // no exception may leave a task
            done[b % 2][k] = 0;
            errors[b % 2][k] = e.what();
          }
        }
      }
      try {
        // Batch b + 1 will reuse the buffers of batch b - 1, so the packed strips of b - 1 must
        // reach the file in this round.
        if (b > 0) write(b - 1);
        if (b + 1 < batches) {
          const auto next = rowsOf(b + 1);
          source(next.first, next.second, raw[(b + 1) % 2].data());
        }
      } catch (...) {
        // An exception must not leave the OpenMP region, so it is carried out and rethrown below.
        // The wait that follows still happens, as running tasks use the buffers.
        failure = std::current_exception();
      }
#pragma omp taskwait
    }
  }
  if (failure) std::rethrow_exception(failure);
  // The loop writes each batch one round late, which leaves the last one, or the only one, for
  // here.
  write(batches - 1);
  // Flushing writes the directory while a failure can still be reported; TIFFClose returns no
  // result.
  if (TIFFFlush(tif) != 1) throw std::runtime_error(error.empty() ? "cannot write " + path : error);
}

}  // namespace velquin
