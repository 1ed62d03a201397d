#include "psd_encoder/psd_encoder.h"

#include <algorithm>
#include <climits>

#include "psd_encoder/psd_log.h"

namespace psd_encoder {

namespace {

void Put16(std::ostream& out, std::int32_t value) {
  const char b[2] = {static_cast<char>((value >> 8) & 0xff), static_cast<char>(value & 0xff)};
  out.write(b, 2);
}

void Put32(std::ostream& out, std::uint32_t value) {
  const char b[4] = {static_cast<char>(value >> 24), static_cast<char>((value >> 16) & 0xff),
                     static_cast<char>((value >> 8) & 0xff), static_cast<char>(value & 0xff)};
  out.write(b, 4);
}

void Zeros(std::ostream& out, int count) {
  static const char kZeros[8] = {};
  out.write(kZeros, count);
}

// Writes a 32-bit value at `at` and comes back to the end.
void Patch32(std::ostream& out, std::streamoff at, std::uint32_t value) {
  out.seekp(at);
  Put32(out, value);
  out.seekp(0, std::ios::end);
}

// Bytes after the name that make the name field (length byte, name, padding) a multiple of 4:
// 1 to 4, never 0.
int NamePadding(std::size_t n) { return static_cast<int>(4 - ((n + 1) % 4)); }

}  // namespace

void PackBitsRow(const unsigned char* d, int m, std::vector<unsigned char>& out) {
  if (m <= 0) return;
  unsigned char g[128];
  int n = 0;
  bool run = false;
  auto emit = [&](int count) {
    if (run) {
      out.push_back(static_cast<unsigned char>(1 - count));
      out.push_back(g[0]);
    } else {
      out.push_back(static_cast<unsigned char>(count - 1));
      out.insert(out.end(), g, g + count);
    }
  };
  int i = 0;
  // A new group takes its first byte and, when there is one, the next, which sets its kind.
  auto start = [&]() {
    g[0] = d[i];
    n = 1;
    run = false;
    if (i + 1 < m) {
      ++i;
      g[1] = d[i];
      n = 2;
      run = g[0] == g[1];
    }
  };
  start();
  for (++i; i < m; ++i) {
    const unsigned char b = d[i];
    const bool same = b == g[n - 1];
    if (same == run && n < 128) {
      g[n++] = b;
    } else if (run) {
      emit(n);
      start();
    } else if (same) {
      emit(n - 1);
      g[0] = g[n - 1];
      g[1] = b;
      n = 2;
      run = true;
    } else {
      emit(n);
      start();
    }
  }
  emit(n);
}

ChannelInfo::ChannelInfo(std::int32_t id_, DataCallback data_, Observer observer_)
    : id(id_), data(std::move(data_)), observer(std::move(observer_)) {}

LayerRecord::LayerRecord(std::int32_t right_, std::int32_t bottom_, const std::string& name_)
    : right(right_), bottom(bottom_), name(name_.substr(0, 255)) {}

void LayerRecord::AddChannel(const ChannelInfo& channel) {
  channels.push_back(std::make_unique<ChannelInfo>(channel));
}

PSDEncoder::PSDEncoder(std::ostream* stream, std::int32_t width, std::int32_t height)
    : stream_(stream), width_(width), height_(height) {}

PSDEncoder::~PSDEncoder() = default;

void PSDEncoder::AddLayer(LayerRecord* layer) {
  layers_.push_back(layer);
  owned_.emplace_back(layer);
}

bool PSDEncoder::Encode() {
  std::ostream& out = *stream_;
  if (!out.good() || width_ < 0 || height_ < 0) return false;
  if (height_ < 1 || height_ > kMaxSide) {
    Log(1, "height %d is out of range", height_);
    return false;
  }
  if (width_ < 1 || width_ > kMaxSide) {
    Log(1, "width %d is out of range", width_);
    return false;
  }
  out.write("8BPS", 4);
  Put16(out, 1);
  Zeros(out, 6);
  Put16(out, 3);
  Put32(out, static_cast<std::uint32_t>(height_));
  Put32(out, static_cast<std::uint32_t>(width_));
  Put16(out, bitsPerChannel_);
  Put16(out, 3);
  Put32(out, 0);  // colour-mode data
  Put32(out, 0);  // image resources
  const std::streamoff sectionField = out.tellp();
  Put32(out, 0);
  if (!WriteLayerInfo()) return false;
  Put32(out, 0);  // global layer-mask information
  const long long section = static_cast<long long>(out.tellp()) - sectionField - 4;
  if (section >= INT_MAX) {
    out.seekp(sectionField);
    Log(1, "the length of the layer & mask information section is out of range : %lld",
        section);
    return false;
  }
  Patch32(out, sectionField, static_cast<std::uint32_t>(section));

  Put16(out, 0);  // the composite image, raw and white
  const std::vector<char> white(64 * 1024, static_cast<char>(255));
  long long left = 3LL * width_ * height_;
  while (left > 0) {
    const long long n = std::min<long long>(left, static_cast<long long>(white.size()));
    out.write(white.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  return out.good();
}

bool PSDEncoder::WriteLayerInfo() {
  std::ostream& out = *stream_;
  const std::streamoff infoField = out.tellp();
  Put32(out, 0);
  Put16(out, static_cast<std::int32_t>(layers_.size()));
  std::vector<std::streamoff> lengthFields;
  for (const LayerRecord* layer : layers_) WriteLayerRecord(*layer, lengthFields);
  std::size_t k = 0;
  for (const LayerRecord* layer : layers_)
    for (const auto& channel : layer->channels) WriteChannelData(*layer, *channel, lengthFields[k++]);
  long long length = static_cast<long long>(out.tellp()) - infoField - 4;
  if (length % 2 != 0) {
    Zeros(out, 1);
    ++length;
  }
  if (length > INT_MAX) {
    Log(1, "layer info length error : %lld", length);
    return false;
  }
  Patch32(out, infoField, static_cast<std::uint32_t>(length));
  return out.good();
}

void PSDEncoder::WriteLayerRecord(const LayerRecord& layer,
                                  std::vector<std::streamoff>& lengthFields) {
  std::ostream& out = *stream_;
  Put32(out, static_cast<std::uint32_t>(layer.top));
  Put32(out, static_cast<std::uint32_t>(layer.left));
  Put32(out, static_cast<std::uint32_t>(layer.bottom));
  Put32(out, static_cast<std::uint32_t>(layer.right));
  Put16(out, static_cast<std::int32_t>(layer.channels.size()));
  const long long area =
      static_cast<long long>(layer.right - layer.left) * (layer.bottom - layer.top);
  for (const auto& channel : layer.channels) {
    Put16(out, channel->id);
    lengthFields.push_back(out.tellp());
    Put32(out, channel->compression == 0 ? static_cast<std::uint32_t>(area + 2) : 0u);
  }
  out.write("8BIM", 4);
  out.write("norm", 4);
  const char look[4] = {static_cast<char>(255), 0, 1, 0};  // opacity, clipping, flags, filler
  out.write(look, 4);
  const std::size_t n = layer.name.size();
  const int pad = NamePadding(n);
  Put32(out, static_cast<std::uint32_t>(n + 9 + pad));
  Put32(out, 0);  // layer mask
  Put32(out, 0);  // blending ranges
  const char length = static_cast<char>(n);
  out.write(&length, 1);
  out.write(layer.name.data(), static_cast<std::streamsize>(n));
  Zeros(out, pad);
}

void PSDEncoder::WriteChannelData(const LayerRecord& layer, const ChannelInfo& channel,
                                  std::streamoff lengthField) {
  std::ostream& out = *stream_;
  const int w = layer.right - layer.left;
  const int h = layer.bottom - layer.top;
  Put16(out, channel.compression);
  if (channel.compression == 0) {
    unsigned char chunk[1024];
    long long total = 0;
    for (;;) {
      const int got = channel.data(chunk, static_cast<int>(sizeof chunk));
      if (got <= 0) break;
      out.write(reinterpret_cast<const char*>(chunk), got);
      if (channel.observer) channel.observer(chunk);
      total += got;
    }
    const long long expected = static_cast<long long>(w) * h;
    if (total != expected)
      Log(0, "wrong data len, layer: %s, channel id: %d, input len: %lld, should be: %lld",
          layer.name.c_str(), channel.id, total, expected);
    return;
  }
  // The row table is patched once after the rows: the bytes are those of a per-row patch.
  const std::streamoff table = out.tellp();
  const std::vector<char> zeros(static_cast<std::size_t>(std::max(h, 0)) * 2, 0);
  out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  std::vector<unsigned char> row(static_cast<std::size_t>(std::max(w, 1)));
  std::vector<unsigned char> packed;
  std::vector<char> lengths;
  lengths.reserve(zeros.size());
  long long sum = 0;
  for (int y = 0; y < h; ++y) {
    const int got = std::min(channel.data(row.data(), w), w);
    packed.clear();
    PackBitsRow(row.data(), got, packed);
    out.write(reinterpret_cast<const char*>(packed.data()),
              static_cast<std::streamsize>(packed.size()));
    lengths.push_back(static_cast<char>((packed.size() >> 8) & 0xff));
    lengths.push_back(static_cast<char>(packed.size() & 0xff));
    sum += static_cast<long long>(packed.size());
  }
  out.seekp(table);
  out.write(lengths.data(), static_cast<std::streamsize>(lengths.size()));
  out.seekp(0, std::ios::end);
  Patch32(out, lengthField, static_cast<std::uint32_t>(2 + 2LL * h + sum));
}

}  // namespace psd_encoder
