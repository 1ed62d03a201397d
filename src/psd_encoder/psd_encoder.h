#pragma once
// A streaming writer of layered Photoshop documents (version 1): an 8-bit RGB canvas, one
// layer per record, each with its red, green, blue and optional transparency channels packed
// with PackBits or stored raw, and a plain white composite image. Channel bytes are pulled
// from callbacks, a row at a time (PackBits) or in 1 KiB chunks (raw), so memory stays
// independent of the image size; length fields are written as zeros and patched by seeking
// back, so the stream must be seekable and binary.
//
// Failures are a false Encode after one error through the log function (psd_log.h): a side
// outside 1..30000 ("height %d is out of range", "width %d is out of range"), a layer
// information or layer-and-mask section of 2 GiB or more; a stream already failed, or a
// negative side, fails silently. A raw channel of the wrong length only warns.
//
// Threads: one encoder per thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace psd_encoder {

struct ChannelInfo {
  // Writes up to `capacity` bytes of the channel, row-major, continuing where the last call
  // stopped; returns the count, 0 when no data is left.
  using DataCallback = std::function<int(unsigned char* buffer, int capacity)>;
  // Sees each raw chunk once written (PackBits channels never call it).
  using Observer = std::function<void(const unsigned char* buffer)>;

  ChannelInfo(std::int32_t id, DataCallback data, Observer observer = Observer());

  std::int32_t id;               // 0 red, 1 green, 2 blue, -1 transparency
  std::int32_t compression = 1;  // 0 raw, 1 PackBits
  DataCallback data;
  Observer observer;
};

struct LayerRecord {
  // A layer at the canvas's top-left corner; `name` at most 255 bytes (longer is cut).
  LayerRecord(std::int32_t right, std::int32_t bottom, const std::string& name);

  // Keeps a copy of the channel (both callbacks copied).
  void AddChannel(const ChannelInfo& channel);

  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right;
  std::int32_t bottom;
  std::string name;
  std::vector<std::unique_ptr<ChannelInfo>> channels;
};

class PSDEncoder {
 public:
  // The stream is not owned and must outlive Encode.
  PSDEncoder(std::ostream* stream, std::int32_t width, std::int32_t height);
  virtual ~PSDEncoder();
  PSDEncoder(const PSDEncoder&) = delete;
  PSDEncoder& operator=(const PSDEncoder&) = delete;

  // Takes ownership; the first layer added is the bottom one.
  void AddLayer(LayerRecord* layer);

  // Writes the whole file; the stream is left at the end of what was written.
  bool Encode();

  static constexpr std::int32_t kMaxSide = 30000;

 private:
  bool WriteLayerInfo();
  void WriteLayerRecord(const LayerRecord& layer, std::vector<std::streamoff>& lengthFields);
  void WriteChannelData(const LayerRecord& layer, const ChannelInfo& channel,
                        std::streamoff lengthField);

  std::ostream* stream_;
  std::int32_t width_;
  std::int32_t height_;
  std::int32_t bitsPerChannel_ = 8;
  std::vector<LayerRecord*> layers_;
  std::vector<std::unique_ptr<LayerRecord>> owned_;
};

// One row of bytes packed with PackBits, appended to `out`; every repetition of two or more
// equal bytes becomes a run, runs and literals are cut at 128 bytes.
void PackBitsRow(const unsigned char* data, int count, std::vector<unsigned char>& out);

}  // namespace psd_encoder
