// The PSD writer: PackBits packets, the byte layout an independent reader walks (lengths,
// name padding, decoded pixels), raw channels with their observer and warning, the size limits
// and their messages, and ImageMagick reading every layer with its name and pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "psd_encoder/psd_encoder.h"
#include "psd_encoder/psd_log.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "tests/psd_encoder/psd_reader.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Hands out `data` in whatever pieces the writer asks for.
psd_encoder::ChannelInfo::DataCallback From(std::shared_ptr<Bytes> data) {
  auto at = std::make_shared<std::size_t>(0);
  return [data, at](unsigned char* buffer, int capacity) {
    const std::size_t n = std::min<std::size_t>(capacity, data->size() - *at);
    std::copy(data->begin() + *at, data->begin() + *at + n, buffer);
    *at += n;
    return static_cast<int>(n);
  };
}

// Every message of the log function while alive; the default printer again afterwards.
class LogCapture {
 public:
  LogCapture() {
    psd_encoder::SetLogFunction([this](std::int32_t level, const char* message) {
      messages.emplace_back(level, message);
    });
  }
  ~LogCapture() {
    psd_encoder::SetLogFunction([](std::int32_t level, const char* message) {
      std::printf("%s%s\n", level == 0 ? "warning: " : level == 1 ? "error: " : "...", message);
    });
  }
  std::vector<std::pair<int, std::string>> messages;
};

// One layer per entry: its size, name and channel bytes (ids 0, 1, 2, then -1 when four).
struct LayerSpec {
  int w, h;
  std::string name;
  std::vector<Bytes> channels;
  int compression = 1;
};

std::string Encode(int w, int h, const std::vector<LayerSpec>& layers, bool* ok) {
  std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
  psd_encoder::PSDEncoder encoder(&out, w, h);
  static const int kIds[] = {0, 1, 2, -1};
  for (const LayerSpec& spec : layers) {
    auto* layer = new psd_encoder::LayerRecord(spec.w, spec.h, spec.name);
    for (std::size_t c = 0; c < spec.channels.size(); ++c) {
      psd_encoder::ChannelInfo channel(kIds[c], From(std::make_shared<Bytes>(spec.channels[c])));
      channel.compression = spec.compression;
      layer->AddChannel(channel);
    }
    encoder.AddLayer(layer);
  }
  *ok = encoder.Encode();
  return out.str();
}

Bytes Pack(const Bytes& row) {
  Bytes out;
  psd_encoder::PackBitsRow(row.data(), static_cast<int>(row.size()), out);
  return out;
}

Bytes Pattern(int n, int seed) {
  Bytes b(n);
  for (int i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 7 + seed * 31) % 251);
  return b;
}

TEST(PackBits, PacketTable) {
  const unsigned char A = 'A', B = 'B', C = 'C';
  struct Case {
    const char* what;
    Bytes row;
    Bytes packed;
  };
  Bytes distinct130(130);
  for (int i = 0; i < 130; ++i) distinct130[i] = static_cast<unsigned char>(i);
  Bytes literal130 = {0x7F};
  literal130.insert(literal130.end(), distinct130.begin(), distinct130.begin() + 128);
  literal130.insert(literal130.end(), {0x01, 128, 129});
  const std::vector<Case> cases = {
      {"one byte", {10}, {0x00, 10}},
      {"A B C C", {A, B, C, C}, {0x01, A, B, 0xFF, C}},
      {"a pair is a run", {7, 7}, {0xFF, 7}},
      {"300 equal", Bytes(300, 9), {0x81, 9, 0x81, 9, 0xD5, 9}},
      {"130 distinct", distinct130, literal130},
      {"run then literal", {5, 5, 5, 1, 2}, {0xFE, 5, 0x01, 1, 2}},
      {"literal, run, single", {1, 2, 3, 3, 4}, {0x01, 1, 2, 0xFF, 3, 0x00, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(Pack(c.row), c.packed) << c.what;
  // Any row unpacks to itself (the reader decodes what the writer packed).
  for (int seed = 0; seed < 20; ++seed) {
    Bytes row = Pattern(517, seed);
    for (int i = seed + 1; i < 517; i += 3 + seed) row[i] = row[i - 1];
    for (int i = 100; i < 100 + seed * 10; ++i) row[i] = 42;
    bool ok = false;
    const std::string file = Encode(517, 1, {{517, 1, "r", {row, row, row}}}, &ok);
    ASSERT_TRUE(ok);
    const PsdTest::File f = PsdTest::Reader(file).Read();
    EXPECT_EQ(f.layers[0].channels[0].pixels, row) << "seed " << seed;
  }
}

// The 1 x 1 canvas of four PackBits channels: every row one literal packet of one byte, each
// row table one entry 2, each channel length 6; a 7-byte name takes 4 padding bytes and the
// record 78 bytes; the composite is white.
TEST(PsdEncoder, OnePixelLayout) {
  bool ok = false;
  const std::string file = Encode(1, 1, {{1, 1, "layer01", {{10}, {20}, {30}, {255}}}}, &ok);
  ASSERT_TRUE(ok);
  const PsdTest::File f = PsdTest::Reader(file).Read();
  EXPECT_EQ(f.version, 1);
  EXPECT_EQ(f.channels, 3);
  EXPECT_EQ(f.width, 1);
  EXPECT_EQ(f.height, 1);
  EXPECT_EQ(f.depth, 8);
  EXPECT_EQ(f.mode, 3);
  ASSERT_EQ(f.layers.size(), 1u);
  const PsdTest::Layer& l = f.layers[0];
  EXPECT_EQ(l.name, "layer01");
  EXPECT_EQ(l.extraLength, 20u);
  EXPECT_EQ(l.nameFieldBytes, 1u + 7 + 4);
  EXPECT_EQ(l.recordBytes, 78u);
  ASSERT_EQ(l.channels.size(), 4u);
  const int ids[] = {0, 1, 2, -1};
  const unsigned char values[] = {10, 20, 30, 255};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(l.channels[c].id, ids[c]);
    EXPECT_EQ(l.channels[c].statedLength, 6u);
    EXPECT_EQ(l.channels[c].rowLengths, std::vector<int>{2});
    EXPECT_EQ(l.channels[c].pixels, Bytes{values[c]});
  }
  // The first channel's bytes: compression 1, row length 2, packet 00 0A.
  const std::size_t data = 26 + 4 + 4 + 4 + 4 + 2 + 78;
  EXPECT_EQ(file.substr(data, 6), std::string("\x00\x01\x00\x02\x00\x0A", 6));
  EXPECT_EQ(f.infoLength % 2, 0u);
  EXPECT_EQ(f.compositeCompression, 0);
  EXPECT_TRUE(f.compositeWhite);
}

// Name padding: the name field (length byte, name, padding) is a multiple of 4 and never
// without padding; a layer without channels contributes no channel data.
TEST(PsdEncoder, NamePaddingAndEmptyLayers) {
  const std::vector<std::pair<std::string, std::size_t>> names = {
      {"layer01", 4}, {"layer1", 1}, {"abc", 4}, {"", 3}, {"ab", 1}};
  for (const auto& [name, pad] : names) {
    bool ok = false;
    const std::string file = Encode(2, 2, {{2, 2, name, {}}}, &ok);
    ASSERT_TRUE(ok);
    const PsdTest::File f = PsdTest::Reader(file).Read();
    ASSERT_EQ(f.layers.size(), 1u);
    EXPECT_EQ(f.layers[0].name, name);
    EXPECT_EQ(f.layers[0].nameFieldBytes, 1 + name.size() + pad) << name;
    EXPECT_TRUE(f.layers[0].channels.empty());
  }
}

// Raw channels go in 1 KiB chunks with the observer after each; a short channel only warns
// and keeps the stated length.
TEST(PsdEncoder, RawChannelsAndTheirWarning) {
  LogCapture log;
  std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
  psd_encoder::PSDEncoder encoder(&out, 50, 50);
  auto* layer = new psd_encoder::LayerRecord(50, 50, "raw");
  const auto full = std::make_shared<Bytes>(Pattern(2500, 1));
  int chunks = 0;
  psd_encoder::ChannelInfo red(0, From(full), [&](const unsigned char*) { ++chunks; });
  red.compression = 0;
  layer->AddChannel(red);
  psd_encoder::ChannelInfo green(1, From(std::make_shared<Bytes>(Pattern(2000, 2))));
  green.compression = 0;
  layer->AddChannel(green);
  encoder.AddLayer(layer);
  ASSERT_TRUE(encoder.Encode());
  EXPECT_EQ(chunks, 3) << "1024 + 1024 + 452 bytes";
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].first, 0);
  EXPECT_EQ(log.messages[0].second,
            "wrong data len, layer: raw, channel id: 1, input len: 2000, should be: 2500");
  const std::string file = out.str();
  // The reader walks raw channels by the stated length, so only the full one is read back.
  EXPECT_NE(file.find(std::string(full->begin(), full->end())), std::string::npos);
}

// Sides outside 1..30000 fail with one error naming the value and write nothing; a failed
// stream or a negative side fails silently.
TEST(PsdEncoder, SizeLimits) {
  struct Case {
    int w, h;
    std::string message;
  };
  const std::vector<Case> cases = {{30001, 10, "width 30001 is out of range"},
                                   {10, 0, "height 0 is out of range"},
                                   {0, 30001, "height 30001 is out of range"},
                                   {-1, 10, ""},
                                   {10, -5, ""}};
  for (const Case& c : cases) {
    LogCapture log;
    bool ok = true;
    const std::string file = Encode(c.w, c.h, {{1, 1, "x", {{1}}}}, &ok);
    EXPECT_FALSE(ok) << c.w << " x " << c.h;
    EXPECT_TRUE(file.empty()) << "nothing written before the checks";
    if (c.message.empty()) {
      EXPECT_TRUE(log.messages.empty());
    } else {
      ASSERT_EQ(log.messages.size(), 1u);
      EXPECT_EQ(log.messages[0], std::make_pair(1, c.message));
    }
  }
  std::stringstream bad;
  bad.setstate(std::ios::badbit);
  psd_encoder::PSDEncoder encoder(&bad, 4, 4);
  EXPECT_FALSE(encoder.Encode());
  EXPECT_TRUE(psd_encoder::PSDEncoder(&bad, 30000, 30000).Encode() == false);
}

// ImageMagick opens the file with every layer: names, sizes and pixels as written (three
// layers of different sizes, one without transparency).
TEST(PsdEncoder, ImageMagickReadsEveryLayer) {
  const std::string convert = VQ::Test::FindProgram("convert");
  const std::string identify = VQ::Test::FindProgram("identify");
  if (convert.empty() || identify.empty()) GTEST_SKIP() << "ImageMagick is not installed";
  VQ::Test::OutputDir out("psd_encoder");
  const std::string path = out.file("layers.psd");
  std::vector<LayerSpec> layers;
  for (int i = 0; i < 3; ++i) {
    const int w = 40 - 8 * i, h = 24 - 4 * i;
    LayerSpec l{w, h, "layer0" + std::to_string(i + 1), {}};
    for (int c = 0; c < 3; ++c) l.channels.push_back(Pattern(w * h, 3 * i + c));
    if (i != 1) l.channels.push_back(Bytes(w * h, 255));
    layers.push_back(l);
  }
  bool ok = false;
  const std::string file = Encode(40, 24, layers, &ok);
  ASSERT_TRUE(ok);
  std::ofstream(path, std::ios::binary) << file;
  const VQ::Test::ChildResult names =
      VQ::Test::RunChild({identify, "-format", "%[label]:%wx%h\n", path}, {}, 60000);
  ASSERT_TRUE(names.exited && names.code == 0) << names.err;
  EXPECT_EQ(names.out, ":40x24\nlayer01:40x24\nlayer02:32x20\nlayer03:24x16\n");
  for (int i = 0; i < 3; ++i) {
    const VQ::Test::ChildResult px = VQ::Test::RunChild(
        {convert, path + "[" + std::to_string(i + 1) + "]", "-depth", "8", "rgb:-"}, {}, 60000);
    ASSERT_TRUE(px.exited && px.code == 0) << px.err;
    const LayerSpec& l = layers[i];
    ASSERT_EQ(px.out.size(), std::size_t(l.w) * l.h * 3) << l.name;
    int wrong = 0;
    for (int p = 0; p < l.w * l.h; ++p)
      for (int c = 0; c < 3; ++c)
        wrong += static_cast<unsigned char>(px.out[std::size_t(p) * 3 + c]) != l.channels[c][p];
    EXPECT_EQ(wrong, 0) << l.name;
  }
}

}  // namespace
