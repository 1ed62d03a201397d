#include "velquin/optimizejob/photo_in_memory.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

#include "cached_file_image/cf_import.h"
#include "cached_file_image/photo/photo_reader.h"
#include "cached_file_image/photo_file.h"

namespace velquin {
namespace {

// Where source pixel (i, j) of a w x h picture goes under orientation `code` (1 to 8), as the
// mirrors and quarter turns of ApplyExifOrientation put it.
struct Oriented {
  int x, y;
};
inline Oriented Place(int code, int i, int j, int w, int h) {
  switch (code) {
    case 1: return {i, j};
    case 2: return {w - 1 - i, j};
    case 3: return {w - 1 - i, h - 1 - j};
    case 4: return {i, h - 1 - j};
    case 5: return {j, i};
    case 6: return {j, w - 1 - i};
    case 7: return {h - 1 - j, w - 1 - i};
    default: return {h - 1 - j, i};  // 8
  }
}

// Spans of the w x h picture into a memory image in its orientation, converted as the cached
// import converts them (clamped, never rescaled). Unturned rows go in whole; an oriented photo
// goes pixel by pixel to its place, so it is never held twice.
template <class Sample>
class MemorySink : public vq_photo::PixelSink {
 public:
  using Rgb = vigra::RGBValue<Sample>;
  MemorySink(vigra::BasicImage<Rgb>& image, int code, int w, int h)
      : image_(image), code_(code), w_(w), h_(h) {}
  void Put(int x, int y, int count, const std::uint16_t* rgb) override { Store(x, y, count, rgb); }
  // 8-bit samples fit either depth as they are.
  void PutNarrow(int x, int y, int count, const std::uint8_t* rgb, std::uint16_t*) override {
    Store(x, y, count, rgb);
  }
  void Get(int x, int y, int count, std::uint16_t* rgb) override {
    Check(x, y, count);
    for (int i = 0; i < count; ++i, rgb += 3) {
      const Oriented at = Place(code_, x + i, y, w_, h_);
      const Rgb& p = image_(at.x, at.y);
      rgb[0] = p.red();
      rgb[1] = p.green();
      rgb[2] = p.blue();
    }
  }

 private:
  void Check(int x, int y, int count) const {
    if (x < 0 || y < 0 || count < 0 || y >= h_ || count > w_ - x)
      throw vq_photo::ReadError("damaged data (a row outside the picture)");
  }
  template <class In>
  void Store(int x, int y, int count, const In* rgb) {
    Check(x, y, count);
    if (code_ == 1) {
      Rgb* p = &image_(x, y);
      for (int i = 0; i < count; ++i, rgb += 3)
        p[i] = Rgb(Clamp(rgb[0]), Clamp(rgb[1]), Clamp(rgb[2]));
      return;
    }
    for (int i = 0; i < count; ++i, rgb += 3) {
      const Oriented at = Place(code_, x + i, y, w_, h_);
      image_(at.x, at.y) = Rgb(Clamp(rgb[0]), Clamp(rgb[1]), Clamp(rgb[2]));
    }
  }
  static Sample Clamp(std::uint8_t v) { return v; }
  static Sample Clamp(std::uint16_t v) {
    constexpr std::uint16_t most = std::numeric_limits<Sample>::max();
    return static_cast<Sample>(v > most ? most : v);
  }
  vigra::BasicImage<Rgb>& image_;
  const int code_, w_, h_;
};

}  // namespace

template <class Sample>
void ImportPhotoInMemory(const std::string& path, int code,
                         vigra::BasicImage<vigra::RGBValue<Sample>>& image) {
  using Rgb = vigra::RGBValue<Sample>;
  const std::unique_ptr<vq_photo::PhotoReader> reader = vq_photo::OpenPhotoReader(path);
  const PhotoHeader& info = reader->header();
  const int oriented = NormalizeOrientationCode(code);
  CheckPhotoImportSize(path, info, static_cast<int>(sizeof(Sample)), oriented);
  const int w = info.width, h = info.height;
  CheckColourPhoto(path, info);
  if (info.bands != 3 && info.bands != 4) throw std::runtime_error("bands number error!");
  const bool turned = oriented >= 5;
  image.resize(turned ? h : w, turned ? w : h, Rgb(0, 0, 0));
  MemorySink<Sample> sink(image, oriented, w, h);
  try {
    reader->Decode(sink);
  } catch (const vq_photo::ReadError& e) {
    throw PhotoImportError(path, e.what());
  }
}

template void ImportPhotoInMemory<unsigned char>(const std::string&, int,
                                                 vigra::BasicImage<vigra::RGBValue<unsigned char>>&);
template void ImportPhotoInMemory<unsigned short>(
    const std::string&, int, vigra::BasicImage<vigra::RGBValue<unsigned short>>&);

}  // namespace velquin
