// Exif reading of photos through the metadata library. The input's last byte chooses the
// extension (JPEG, TIFF, PNG); the rest is the file.
#include <vigra/basicimage.hxx>
#include <vigra/impex.hxx>

#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "cameralensdb/lens_estimate.h"
#include "fuzz/fuzz_support.h"

namespace {

// The position is the selector value, shared by the seeds and the fuzz entry, so reordering
// changes what existing inputs mean.
const char* const kExtensions[3] = {".jpg", ".tif", ".png"};
constexpr std::size_t kMaxInput = 1u << 20;

// A small photo with the Exif entries the lens estimate reads.
std::string WithExif(int extension) {
  const std::string path = vqfuzz::ScratchDir() + "/exif" + kExtensions[extension];
  vigra::BasicImage<vigra::RGBValue<unsigned char>> img(16, 12,
                                                        vigra::RGBValue<unsigned char>(90, 120, 150));
  // The picture is written first because Exiv2 adds its entries to an existing file of the right
  // format.
  vigra::exportImage(vigra::srcImageRange(img), vigra::ImageExportInfo(path.c_str()));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  try {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "NIKON CORPORATION";
    exif["Exif.Image.Model"] = "NIKON D90";
    // Rationals are numerator and denominator: 105/10 is 10.5 mm, and 56/10 below is f/5.6.
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(105, 10);
    exif["Exif.Image.Orientation"] = static_cast<uint16_t>(6);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(56, 10);
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.ISOSpeedRatings"] = static_cast<uint16_t>(200);
    image->setExifData(exif);
    // Nothing reaches the file before this call. If Exiv2 throws on the way, the exception is
    // dropped and whatever the file then holds serves as the seed.
    image->writeMetadata();
  } catch (const std::exception&) {
  }
#pragma GCC diagnostic pop
  // The appended byte is the selector the entry point strips off again, so a seed returns under
  // the extension it was made with.
  return vqfuzz::ReadWholeFile(path) + std::string(1, static_cast<char>(extension));
}

}  // namespace

// Damaged input would otherwise make Exiv2 log messages on run after run.
void VqFuzzSetUp() { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); }

std::vector<FuzzSeed> VqFuzzSeeds() {
  return {{"exif.jpg", WithExif(0)}, {"exif.tif", WithExif(1)}, {"exif.png", WithExif(2)}};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Two bytes are the least that leave one for the file beside the selector.
  if (size < 2 || size > kMaxInput) return 0;
  // The modulo maps any byte to an extension: 7 gives 1, so ".tif". Passing size - 1 keeps the
  // selector out of the file.
  const std::string path =
      vqfuzz::WriteScratch(std::string("photo") + kExtensions[data[size - 1] % 3], data, size - 1);
  std::string make, model;
  double focal = 0;
  int orientation = 0, iso = 0;
  float fNumber = 0, exposure = 0;
  // The values read are ignored; the run only exercises the parsing.
  VQ::LensDb::ReadExifInfo(path, make, model, focal, orientation, fNumber, exposure, iso);
  return 0;
}
