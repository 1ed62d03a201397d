// JPEG photos through libjpeg, one scanline at a time.
//
// libjpeg reports errors by calling back, and a callback that returns leaves the library in an
// undefined state, so the callbacks jump back out of the library (Guarded).
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "cached_file_image/photo/photo_reader.h"

namespace vq_photo {
namespace {

// A progressive file can repeat scans without end; real ones have about a dozen.
constexpr int kMaxScans = 1000;
// Warnings are damaged data the library skips; past this many the file is not a photo.
constexpr long kMaxWarnings = 1000;

struct ErrorState {
  jpeg_error_mgr mgr;  // first: the library's pointer to it is also a pointer to this
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  long warnings;
};

ErrorState& State(j_common_ptr c) { return *reinterpret_cast<ErrorState*>(c->err); }

[[noreturn]] void Jump(j_common_ptr c, const char* text) {
  ErrorState& e = State(c);
  std::snprintf(e.message, sizeof e.message, "%s", text);
  std::longjmp(e.jump, 1);
}

[[noreturn]] void OnError(j_common_ptr c) {
  char text[JMSG_LENGTH_MAX];
  (*c->err->format_message)(c, text);
  char full[JMSG_LENGTH_MAX + 32];
  std::snprintf(full, sizeof full, "damaged JPEG data (%s)", text);
  Jump(c, full);
}

void OnMessage(j_common_ptr c, int level) {
  if (level >= 0) return;  // trace output
  // A file that ends early would be filled with grey; a broken download is an error.
  if (c->err->msg_code == JWRN_JPEG_EOF)
    Jump(c, "the file ends before its picture is complete (truncated)");
  if (++State(c).warnings > kMaxWarnings) Jump(c, "too much damaged JPEG data");
}

void OnProgress(j_common_ptr c) {
  if (!c->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > kMaxScans)
    Jump(c, "damaged JPEG data (more scans than any photo has)");
}

class JpegReader : public PhotoReader {
 public:
  explicit JpegReader(FilePtr file) : file_(std::move(file)) {
    std::memset(&err_, 0, sizeof err_);
    std::memset(&d_, 0, sizeof d_);
    std::memset(&progress_, 0, sizeof progress_);
  }
  ~JpegReader() override {
    if (created_) jpeg_destroy_decompress(&d_);
  }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  void Open(std::uint64_t fileSize, const ReadLimits& limits) {
    d_.err = jpeg_std_error(&err_.mgr);
    err_.mgr.error_exit = OnError;
    err_.mgr.emit_message = OnMessage;
    const bool read = Guarded(err_.jump, [&] {
      jpeg_create_decompress(&d_);
      created_ = true;
      // Past this the library would need a backing store it does not have, and fails.
      if (limits.decoderMemory) {
        d_.mem->max_memory_to_use = static_cast<long>(
            std::min<std::uint64_t>(limits.decoderMemory, static_cast<std::uint64_t>(LONG_MAX)));
      }
      progress_.progress_monitor = OnProgress;
      d_.progress = &progress_;
      jpeg_stdio_src(&d_, file_.get());
      jpeg_read_header(&d_, TRUE);
    });
    if (!read) throw ReadError(err_.message);

    header_.format = PhotoFormat::kJpeg;
    header_.width = static_cast<int>(d_.image_width);
    header_.height = static_cast<int>(d_.image_height);
    header_.bitsPerSample = 8;
    if (d_.num_components == 4)
      throw ReadError("CMYK JPEG photos are not supported; save the photo as RGB");
    header_.bands = d_.num_components;
    // Huffman coding spends at least one bit on every block of every component, so a file
    // shorter than that cannot hold the size it declares.
    if (!d_.arith_code) {
      std::uint64_t blocks = 0;
      for (int c = 0; c < d_.num_components; ++c)
        blocks += static_cast<std::uint64_t>(d_.comp_info[c].width_in_blocks) *
                  d_.comp_info[c].height_in_blocks;
      if (fileSize < blocks / 8) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the file holds %llu bytes, too few for a %d x %d picture (truncated or "
                      "damaged)",
                      static_cast<unsigned long long>(fileSize), header_.width, header_.height);
        throw ReadError(text);
      }
    }
  }

  void Decode(PixelSink& sink) override {
    const std::size_t n = static_cast<std::size_t>(header_.width) * 3;
    std::vector<JSAMPLE> row(n);
    std::vector<std::uint16_t> wide(n);
    d_.out_color_space = JCS_RGB;
    if (!Guarded(err_.jump, [&] { jpeg_start_decompress(&d_); })) throw ReadError(err_.message);
    if (d_.output_components != 3 || d_.output_width != d_.image_width)
      throw ReadError("unsupported JPEG colour layout");
    JSAMPROW p = row.data();
    JDIMENSION got = 0;
    while (d_.output_scanline < d_.output_height) {
      const int y = static_cast<int>(d_.output_scanline);
      if (!Guarded(err_.jump, [&] { got = jpeg_read_scanlines(&d_, &p, 1); }))
        throw ReadError(err_.message);
      if (got != 1) throw ReadError("damaged JPEG data");
      sink.PutNarrow(0, y, header_.width, row.data(), wide.data());
    }
  }

 private:
  FilePtr file_;
  ErrorState err_;
  jpeg_decompress_struct d_;
  jpeg_progress_mgr progress_;
  bool created_ = false;
};

}  // namespace

std::unique_ptr<PhotoReader> OpenJpegReader(FilePtr file, std::uint64_t fileSize,
                                            const ReadLimits& limits) {
  auto reader = std::make_unique<JpegReader>(std::move(file));
  reader->Open(fileSize, limits);
  return reader;
}

}  // namespace vq_photo
