/*
 * Writes an image as a strip TIFF by passing strips through a ring of slots: rows are fetched into
 * a slot, compressed there, then written to the file in strip order. WriteStripTiff opens the file
 * and runs one OpenMP team whose threads pick these jobs under a single mutex and do the work
 * itself unlocked. CompressStrip yields the bytes of a strip, from the LZW coder or from a
 * one-strip TIFF built in memory, and they enter the file as a raw strip. The file and the memory
 * stream therefore have to agree in tags and byte order. Library messages are collected in strings
 * and leave as exceptions.
 */
#include "velquin/production/export/tiff_strips.h"

#include <omp.h>
#include <tiffio.h>

#include <algorithm>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>
#include <memory>
#include <mutex>
#include <vector>

#include "velquin/production/export/tiff_lzw.h"

namespace velquin {

namespace {

// The match is exact, so "lzw" gives -1. No compression accepted here has a negative code, which
// lets TiffCompressionKnown test the sign alone.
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
  // The first message is kept and later ones are dropped, so the exception carries the error that
  // came first. The string has to outlive the handle that reports into it.
  if (out.empty()) out = std::string(module ? module : "TIFF") + ": " + text;
  return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Owns the option block, which the destructor frees; a copy would free it twice, hence the deleted
// copies.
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

// Height and strip size are arguments because CompressStrip describes a single strip as a whole
// image. TIFFSetField is variadic and converts nothing, so the casts must give the type the
// library expects for each tag.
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
  // RGB accounts for three samples; the fourth has to be declared, here as alpha that is not
  // multiplied into the colours.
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
    // Writing may go back over earlier bytes: with 8 bytes held, 4 bytes written at position 4
    // replace the last four and the size stays 8. Only an end beyond the size grows the buffer.
    const std::size_t end = static_cast<std::size_t>(s->at) + static_cast<std::size_t>(n);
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
  // Returning 0 tells the library that the stream cannot be mapped.
  static int Map(thandle_t, void**, toff_t*) { return 0; }
  static void Unmap(thandle_t, void*, toff_t) {}
};

// The compressed bytes of one strip of `rows` rows.
bool CompressStrip(const TiffLayout& l, int code, int rows, void* raw, std::size_t rawBytes,
                   std::vector<char>& out, std::string& error) {
  // The library's own LZW coder takes about a third longer for the same bytes.
  if (code == COMPRESSION_LZW) {
    EncodeTiffLzw(static_cast<const unsigned char*>(raw), rawBytes, out);
    return true;
  }
  MemoryStream stream;
  OpenOptions options(&error);
  TIFF* tif = TIFFClientOpenExt("strip", "w", &stream, MemoryStream::Read, MemoryStream::Write,
                                MemoryStream::Seek, MemoryStream::Close, MemoryStream::Size,
                                MemoryStream::Map, MemoryStream::Unmap, options.options);
  if (!tif) return false;
  // Image height and strip height are both `rows`, so strip 0 is the entire image, also for a
  // short last strip.
  SetFields(tif, l, code, rows, rows);
  bool ok = TIFFWriteEncodedStrip(tif, 0, raw, static_cast<tmsize_t>(rawBytes)) >= 0;
  if (ok) {
    // Both arrays belong to the handle, so the strip is copied out before TIFFCleanup frees them.
    // The offset skips the header at the front of the stream.
    toff_t* offsets = nullptr;
    toff_t* counts = nullptr;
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

// The sign is tested before the cast, which would turn -1 into 65535. LZW also needs the library's
// codec configured, although the strips are coded elsewhere, because the tag is set through the
// library.
bool TiffCompressionKnown(const std::string& compression) {
  const int code = CompressionCode(compression);
  return code >= 0 && TIFFIsCODECConfigured(static_cast<uint16_t>(code));
}

void WriteStripTiff(const std::string& path, const TiffLayout& l, const TiffRowSource& source) {
  if (!TiffCompressionKnown(l.compression))
    throw TiffCompressionRefused("TIFF compression not supported: " + l.compression);
  const int code = CompressionCode(l.compression);
  const std::size_t rowBytes = std::size_t(l.width) * l.samples * (l.bits / 8);
  // About 1 MiB of samples per strip: enough strips to share out, few enough to stay cheap.
  const int rowsPerStrip =
      static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(l.height, (1u << 20) / rowBytes)));
  // Rounded up. With 30000 bytes a row, a strip takes 1048576 / 30000 = 34 rows; 5000 rows then
  // make 148 strips, the last with 2 rows.
  const int strips = (l.height + rowsPerStrip - 1) / rowsPerStrip;
  // Judged by the uncompressed size, since the packed one is not known yet. Classic TIFF offsets
  // have 32 bits, and the margin below 4 GiB leaves room for tags and strips that grow when
  // packed.
  const bool big = double(rowBytes) * l.height > 3.5 * 1073741824.0;

  std::string error;
  OpenOptions options(&error);
  TIFF* tif = TIFFOpenExt(path.c_str(), big ? "w8" : "w", options.options);
  if (!tif) throw std::runtime_error(error.empty() ? "cannot create " + path : error);
  // Closes the file on every way out. It is declared after `error` and so runs before that string
  // is destroyed.
  std::unique_ptr<TIFF, void (*)(TIFF*)> guard(tif, TIFFClose);
  SetFields(tif, l, code, l.height, rowsPerStrip);

  // A ring of strips: the calling thread fetches rows strip by strip while the workers
  // compress the strips fetched and whichever thread finds the next strip in file order ready
  // writes it, so that compressing starts after one strip and no thread waits for a batch.
  const int slots = std::max(2, 2 * omp_get_max_threads());
  // A slot passes from the fetcher to one compressing thread and then to the writer. Its buffers
  // keep their memory for the next strip that lands in it.
  struct Slot {
    std::vector<char> raw, packed;
    std::string error;
    bool ok = false, ready = false;
  };
  // Strip k lives in slot k % ringSize: in a ring of 8, strip 11 takes slot 3 once strip 3 is
  // written. At least one slot exists, so the modulo never divides by zero.
  std::vector<Slot> ring(static_cast<std::size_t>(std::max(1, std::min(slots, strips))));
  const int ringSize = static_cast<int>(ring.size());
  std::mutex mutex;
  std::condition_variable changed;
  // Guarded by `mutex`, with written <= claimed <= fetched <= written + ringSize. The last bound
  // keeps two live strips out of one slot.
  int fetched = 0, claimed = 0, written = 0;
  bool writing = false;
  std::exception_ptr failure;
  auto rowsOf = [&](int k) { return std::min(rowsPerStrip, l.height - k * rowsPerStrip); };
  // Strips [from, to) into the file, in order; throws on the first that failed.
  auto writeStrips = [&](int from, int to) {
    for (int k = from; k < to; ++k) {
      const Slot& slot = ring[k % ringSize];
      if (!slot.ok)
        throw std::runtime_error(slot.error.empty() ? "TIFF strip compression failed" : slot.error);
      if (TIFFWriteRawStrip(tif, static_cast<uint32_t>(k), const_cast<char*>(slot.packed.data()),
                            static_cast<tmsize_t>(slot.packed.size())) < 0)
        throw std::runtime_error(error.empty() ? "cannot write " + path : error);
    }
  };
#pragma omp parallel
  {
    // Cached images take one thread at a time: only the calling thread fetches rows.
    const bool fetcher = omp_get_thread_num() == 0;
    std::unique_lock<std::mutex> lock(mutex);
    // Writing comes first because it frees slots, then fetching, then compressing. A lone thread
    // can do all three: with two slots it fetches 0 and 1, compresses 0, writes 0, then fetches 2.
    while (!failure && written < strips) {
      if (!writing && written < fetched && ring[written % ringSize].ready) {
        writing = true;
        const int from = written;
        int to = from;
        while (to < fetched && ring[to % ringSize].ready) ++to;
        lock.unlock();
        std::exception_ptr e;
        try {
          writeStrips(from, to);
        } catch (...) {
          e = std::current_exception();
        }
        lock.lock();
        // Cleared before `written` moves on; otherwise the next strip in this slot would count as
        // ready before it was compressed.
        for (int k = from; k < to; ++k) ring[k % ringSize].ready = false;
        if (e) failure = e;
        written = to;
        writing = false;
      } else if (fetcher && fetched < strips && fetched - written < ringSize) {
        const int k = fetched;
        lock.unlock();
        std::exception_ptr e;
        try {
          std::vector<char>& raw = ring[k % ringSize].raw;
          raw.resize(rowBytes * rowsPerStrip);
          source(k * rowsPerStrip, rowsOf(k), raw.data());
        } catch (...) {
          e = std::current_exception();
        }
        lock.lock();
        if (e) failure = e;
        // Raised only after the rows are in, so no thread claims a half-filled slot.
        ++fetched;
      } else if (claimed < fetched) {
        const int k = claimed++;
        Slot& slot = ring[k % ringSize];
        lock.unlock();
        bool ok = false;
        slot.error.clear();
        try {
          ok = CompressStrip(l, code, rowsOf(k), slot.raw.data(), rowBytes * rowsOf(k),
                             slot.packed, slot.error);
        } catch (const std::exception& e) {  // nothing may leave the parallel region
          slot.error = e.what();
        }
        lock.lock();
        // A failed strip is still marked ready; writeStrips throws its error when its turn in file
        // order comes.
        slot.ok = ok;
        slot.ready = true;
      } else {
        changed.wait(lock);
        // Skips the notification, as nothing has changed. Every finished job does notify, which
        // also wakes waiting threads to see a failure or the end.
        continue;
      }
      changed.notify_all();
    }
  }
  if (failure) std::rethrow_exception(failure);
  // Flushed explicitly because TIFFClose returns nothing, so an error in writing the directory
  // would go unnoticed there.
  if (TIFFFlush(tif) != 1) throw std::runtime_error(error.empty() ? "cannot write " + path : error);
}

}  // namespace velquin
