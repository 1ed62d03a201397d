// Photo import: the signature and header checks and the format readers, through the same entry
// the programs use. The input's last byte chooses the file's extension (JPEG, PNG, TIFF, BMP),
// the target's sample depth and the orientation code; the rest is the file.
#include <vigra/basicimage.hxx>
#include <vigra/impex.hxx>

#include <exception>
#include <string>
#include <vector>

#include <wx/string.h>

#include "cached_file_image/cf_import.h"
#include "cached_file_image/cfimage_manager.h"
#include "cached_file_image/photo_file.h"
#include "fuzz/fuzz_support.h"

namespace {

const char* const kExtensions[4] = {".jpg", ".png", ".tif", ".bmp"};
// Keeps every decode small: a few megapixels at most, a small cache budget.
constexpr std::uint64_t kImportLimit = 48ull << 20;
constexpr std::int64_t kBudget = 16ll << 20;
constexpr std::size_t kMaxInput = 1u << 20;

// Packs the choices into the byte the target reads back: bits 0 and 1 the extension index, bit 2
// the depth, bits 3 to 5 the orientation less one. Options(0, true, 6) gives 0 | 4 | 40 = 44,
// which decodes to .jpg, 16 bits and 1 + 5 = 6.
std::string Options(int extension, bool deep, int code) {
  return std::string(1, static_cast<char>(extension | (deep ? 4 : 0) | ((code - 1) << 3)));
}

std::string Exported(const char* extension, const char* pixelType) {
  // The factors used below keep each channel within a byte: at most 8 * 29 = 232, 6 * 37 = 222 and
  // 14 * 17 = 238.
  vigra::BasicImage<vigra::RGBValue<unsigned char>> img(9, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x)
      img(x, y) = vigra::RGBValue<unsigned char>(static_cast<unsigned char>(x * 29),
                                                 static_cast<unsigned char>(y * 37),
                                                 static_cast<unsigned char>((x ^ y) * 17));
  // Exports with the same extension share one path, so the bytes are read back before the next
  // export overwrites them.
  const std::string path = vqfuzz::ScratchDir() + "/seed" + extension;
  vigra::ImageExportInfo info(path.c_str());
  // A null pixelType leaves the sample type to the exporter.
  if (pixelType) info.setPixelType(pixelType);
  vigra::exportImage(vigra::srcImageRange(img), info);
  return vqfuzz::ReadWholeFile(path);
}

}  // namespace

// Must run before the first image is made. Swap files go into the scratch folder, so they are
// removed with it at exit.
void VqFuzzSetUp() {
  SetPhotoImportLimit(kImportLimit);
  CFImageManager::Instance().SetMemoryBudget(kBudget);
  CFImageManager::Instance().SetSwapDirectory(vqfuzz::ScratchDir().c_str());
}

std::vector<FuzzSeed> VqFuzzSeeds() {
  // The last two seeds put another format's opening bytes under a .jpg and a .bmp name, to reach
  // the signature check.
  return {
      {"rgb.jpg", Exported(".jpg", nullptr) + Options(0, false, 1)},
      {"rgb-turned.jpg", Exported(".jpg", nullptr) + Options(0, true, 6)},
      {"rgb.png", Exported(".png", nullptr) + Options(1, false, 5)},
      {"rgb16.png", Exported(".png", "UINT16") + Options(1, true, 1)},
      {"rgb.tif", Exported(".tif", nullptr) + Options(2, false, 3)},
      {"rgb16.tif", Exported(".tif", "UINT16") + Options(2, true, 8)},
      {"rgb.bmp", Exported(".bmp", nullptr) + Options(3, false, 2)},
      {"pnm-as-jpg", std::string("P6#", 3) + std::string(16, ' ') + Options(0, false, 1)},
      {"sun-as-bmp", std::string("\x59\xA6\x6A\x95", 4) + Options(3, false, 1)},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One byte for the options and at least one for the file.
  if (size < 2 || size > kMaxInput) return 0;
  const unsigned options = data[size - 1];
  const std::string path =
      vqfuzz::WriteScratch(std::string("photo") + kExtensions[options & 3], data, size - 1);
  try {
    // A rejected header does not end the run: the import below gets the same file and must cope
    // with it by itself.
    ReadPhotoHeader(path);
  } catch (const std::exception&) {
  }
  const std::wstring wide = wxString::FromUTF8(path.c_str()).ToStdWstring();
  const int code = 1 + static_cast<int>((options >> 3) & 7);
  try {
    // Each image lives inside its branch, so it is released before the next input, also when the
    // import throws.
    if (options & 4) {
      vigra::CachedFileImage<vigra::RGBValue<unsigned short>> image;
      ImportCachedImage(wide, code, image);
    } else {
      vigra::CachedFileImage<vigra::RGBValue<unsigned char>> image;
      ImportCachedImage(wide, code, image);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
