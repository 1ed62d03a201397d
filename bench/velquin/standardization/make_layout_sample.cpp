// make_layout_sample: writes the inputs of the convert_layout benchmark, position-coded so
// that every block move can be checked: a cube strip as an 8-bit JPEG (--kind strip, width W,
// height W / 6) or a 2:1 sphere as a 16-bit TIFF (--kind sphere, width W, height W / 2).
//
//   make_layout_sample --kind strip|sphere --width W --out FILE
#include <vigra/impex.hxx>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cached_file_image/cachedfileimage.h"
#include "platform/tempdir.h"

namespace {

template <class S>
int Write(int w, int h, const std::string& out, const char* pixel_type, int top) {
  vigra::CachedFileImage<vigra::RGBValue<S>> image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.PixelRef(x, y) = vigra::RGBValue<S>(static_cast<S>(x % (top + 1)),
                                                static_cast<S>(y % (top + 1)),
                                                static_cast<S>((x / 97 + y / 89) % (top + 1)));
  vigra::ImageExportInfo info(out.c_str(), "w");
  info.setPixelType(pixel_type);
  if (top == 255) info.setCompression("JPEG QUALITY=95");
  vigra::exportImage(vigra::srcImageRange(image), info);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string kind, out;
  int width = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--kind") == 0) kind = argv[i + 1];
    else if (std::strcmp(argv[i], "--width") == 0) width = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
    else {
      std::fprintf(stderr, "make_layout_sample: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (argc % 2 == 0 || out.empty() || (kind != "strip" && kind != "sphere") || width < 12 ||
      width > 100000 || (kind == "strip" && width % 6) || (kind == "sphere" && width % 2)) {
    std::fprintf(stderr,
                 "usage: make_layout_sample --kind strip|sphere --width W --out FILE "
                 "(strip: W a multiple of 6; sphere: W even)\n");
    return 2;
  }
  try {
    const int status = kind == "strip"
                           ? Write<unsigned char>(width, width / 6, out, "UINT8", 255)
                           : Write<unsigned short>(width, width / 2, out, "UINT16", 65535);
    VQ::Platform::RemoveProgramTempDir();
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_layout_sample: %s\n", e.what());
    VQ::Platform::RemoveProgramTempDir();
    return 1;
  }
}
