/*
 * Stands in for a panorama creator in tests: CreatePano records its request, waits while held,
 * then throws, writes nothing or saves a generated picture. The settings fields choose the
 * outcome, and a mutex guards the record that Calls() copies out. The cube-face and
 * multi-resolution outputs throw at once and record nothing.
 */
#include "support/share_creator.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace VQ::Test {

void RecordingPanoCreator::CreatePano(const wxString& path, const wxString& compression,
                                      const velquin::PanoOutputSpec& spec, int32_t*,
                                      int bitDepth, float, const wxImage& zenithLogo,
                                      const wxImage&, int, int) {
  {
    // The lock ends before the wait below, so Calls() can return this request while the call is
    // still held.
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back({path.utf8_string(), compression.utf8_string(), spec.width, spec.height,
                      bitDepth, zenithLogo.IsOk()});
  }
  entered = true;
  while (hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Checked after the record and the wait, so a failing call is listed too; throw_text wins over
  // write_nothing.
  if (!throw_text.empty()) throw std::runtime_error(throw_text);
  if (write_nothing) return;
  // The picture may be 64 x 32 while the record keeps the size asked for.
  const int w = small_image ? 64 : spec.width;
  const int h = small_image ? 32 : spec.height;
  wxImage image(w, h);
  unsigned char* data = image.GetData();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x, data += 3) {
      // Red grows with x and stays below 255: at w = 64, x = 63 gives 63 * 255 / 64 = 251.
      data[0] = static_cast<unsigned char>(x * 255 / w);
      data[1] = static_cast<unsigned char>(y * 255 / h);
      data[2] = static_cast<unsigned char>((x ^ y) & 0xFF);
    }
  }
  const bool png = path.Lower().EndsWith(".png");
  if (!image.SaveFile(path, png ? wxBITMAP_TYPE_PNG : wxBITMAP_TYPE_JPEG)) {
    throw std::runtime_error("the test image could not be written");
  }
  if (small_image && file_size > 0) {
    // Zeros after the image's end: readers stop at its end, sizes see the whole file.
    std::filesystem::resize_file(std::filesystem::u8path(path.utf8_string()),
                                 static_cast<std::uintmax_t>(file_size));
  }
}

void RecordingPanoCreator::CreateCubeFaces(const wxArrayString&, const wxString&,
                                           const velquin::PanoOutputSpec&, int, float,
                                           const wxImage&, const wxImage&, int, int) {
  throw std::runtime_error("cube faces are not made by the test creator");
}

void RecordingPanoCreator::CreateMultiResolution(const wxString&, const wxString&,
                                                 const velquin::PanoOutputSpec&, int,
                                                 const wxImage&, const wxImage&, int, int) {
  throw std::runtime_error("multi-resolution tiles are not made by the test creator");
}

velquin::PanoCreator* RecordingPanoCreator::Clone() const {
  // Only the settings are copied, not the recorded calls, entered or hold; the caller owns the
  // result.
  auto* copy = new RecordingPanoCreator();
  copy->small_image = small_image;
  copy->file_size = file_size;
  copy->throw_text = throw_text;
  copy->write_nothing = write_nothing;
  return copy;
}

std::vector<CreatePanoCall> RecordingPanoCreator::Calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

}  // namespace VQ::Test
