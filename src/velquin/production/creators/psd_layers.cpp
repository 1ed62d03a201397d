/*
 * Streams cached images into a layered PSD without building whole channels in memory.
 * WritePsdLayers opens the file, describes each layer as a record with one callback per channel,
 * and lets the encoder fetch the bytes through them. A callback remembers its own position between
 * calls, so the channels of one image advance independently. The source images must stay alive and
 * unchanged until WritePsdLayers returns.
 */
#include "velquin/production/creators/psd_layers.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "psd_encoder/psd_encoder.h"
#include "psd_encoder/psd_log.h"
#include "scubicsphere/image_blocks.h"
#include "velquin/production/run/psd_log.h"

namespace velquin {

namespace {

using VQ::SCubicSphere::detail::ForEachTileRun;

struct Cursor {
  int row = 0;
  int column = 0;
};

// Copies up to `n` channel bytes from the cursor on, row by row; `pick` reads one row run.
template <class Image, class Pick>
psd_encoder::ChannelInfo::DataCallback CursorCallback(const Image* image, Pick pick) {
  // Shared, so copies of the callback continue from one position instead of each starting again at
  // the top.
  auto cursor = std::make_shared<Cursor>();
  return [image, pick, cursor](unsigned char* buffer, int n) {
    int written = 0;
    const int w = image->width(), h = image->height();
    while (written < n && cursor->row < h) {
      // Never crosses a row end. With a width of 5 and n = 8, the first call takes five pixels of
      // row 0 and three of row 1, and the next starts at row 1, column 3.
      const int take = std::min(n - written, w - cursor->column);
      ForEachTileRun(*image, cursor->row, cursor->column, cursor->column + take,
                     [&](const auto* p, int at, int count) {
                       for (int i = 0; i < count; ++i) buffer[written + at + i] = pick(p[i]);
                     });
      written += take;
      cursor->column += take;
      if (cursor->column == w) {
        cursor->column = 0;
        ++cursor->row;
      }
    }
    // Less than n at the end of the image, and 0 from then on.
    return written;
  };
}

psd_encoder::ChannelInfo::DataCallback Opaque(int width, int height) {
  // Widened before multiplying: 50000 x 50000 is beyond the int range.
  auto left = std::make_shared<long long>(static_cast<long long>(width) * height);
  return [left](unsigned char* buffer, int n) {
    const int count = static_cast<int>(std::min<long long>(n, *left));
    std::fill(buffer, buffer + count, static_cast<unsigned char>(255));
    *left -= count;
    return count;
  };
}

// The writer's log goes to the application log; set once, so two saves never race on it.
void HookPsdLog() {
  static std::once_flag once;
  std::call_once(once, [] { psd_encoder::SetLogFunction(psd_log_func); });
}

}  // namespace

void WritePsdLayers(const std::string& path, int width, int height,
                    const std::vector<PsdLayerSource>& layers, const std::string& openFailure) {
  HookPsdLog();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out && !openFailure.empty()) throw std::runtime_error(openFailure);
  bool ok = false;
  {
    // The block ends the encoder's life before the stream it points to is closed.
    psd_encoder::PSDEncoder encoder(&out, width, height);
    for (const PsdLayerSource& source : layers) {
      const auto* image = source.image;
      auto* record = new psd_encoder::LayerRecord(image->width(), image->height(), source.name);
      // `c` is both the colour component read and the PSD channel id; -1 below is the format's id
      // for transparency.
      for (int c = 0; c < 3; ++c)
        record->AddChannel(psd_encoder::ChannelInfo(
            c, CursorCallback(image, [c](const vigra::RGBValue<vigra::UInt8>& p) { return p[c]; })));
      if (source.transparency == PsdLayerSource::Transparency::kFromAlpha)
        record->AddChannel(psd_encoder::ChannelInfo(
            -1, CursorCallback(source.alpha, [](vigra::UInt8 a) { return a; })));
      else if (source.transparency == PsdLayerSource::Transparency::kOpaque)
        record->AddChannel(
            psd_encoder::ChannelInfo(-1, Opaque(image->width(), image->height())));
      encoder.AddLayer(record);
    }
    ok = encoder.Encode();
  }
  // Closed before the test, because buffered bytes may fail to reach the disk only now. A failed
  // open also still shows in fail() here.
  out.close();
  if (!ok || out.fail())
    throw std::runtime_error(
        "PSD file has not been generated completely, try a smaller size or TIFF format");
}

}  // namespace velquin
