// The synthetic set of the stitch smoke run, and the check of its panorama:
//
//   stitch_scene make DIR          writes a closed ring of eight 60-degree photos of the
//                                  procedural world into DIR (photo0.jpg ... photo7.jpg)
//   stitch_scene tiny DIR          writes two photos too small for features into DIR: a
//                                  1 x 1 dot.png and a 65285 x 4 strip.png
//   stitch_scene grey DIR          writes a one-band (greyscale) JPEG grey.jpg into DIR
//   stitch_scene check PANO.tif W  checks the stitched panorama against the world
//   stitch_scene same A.tif B.tif  checks that two panoramas hold the same pixels (decoded
//                                  colour and alpha; the files' bytes may differ)
//
// The check: the file is W x W/2 with an alpha; the ring covers every column of the horizon
// and a band of rows whose share fits the ring; and the colours of the horizon band match the
// world's at one yaw shift (the stitched set's yaw is free) far better than at the other
// shifts, which fails for misplaced photos, a broken wrap or a blend that lost the picture.
// Exit status 0 good (same: identical), 1 the check failed (printed), 2 bad arguments.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>

#include "support/synthetic_scene.h"

namespace {

constexpr int kPhotos = 8;

int Make(const std::string& dir) {
  const VQ::Test::SyntheticWorld& world = VQ::Test::DefaultWorld();
  for (int i = 0; i < kPhotos; ++i) {
    VQ::Test::SceneCamera c;
    c.width = 960;
    c.height = 720;
    c.hfov = 60;
    c.yaw = -157.5 + 45 * i;
    c.pitch = 3.0 * std::sin(1.7 * i);
    c.roll = 2.0 * std::cos(2.3 * i);
    const std::string path = dir + "/photo" + std::to_string(i) + ".jpg";
    if (!VQ::Test::SavePhoto(VQ::Test::RenderPhoto(world, c), path)) {
      std::fprintf(stderr, "error: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

int MakeTiny(const std::string& dir) {
  const VQ::Test::SceneImage8 dot(1, 1, vigra::RGBValue<vigra::UInt8>(120, 130, 140));
  const VQ::Test::SceneImage8 strip(65285, 4, vigra::RGBValue<vigra::UInt8>(90, 100, 110));
  if (!VQ::Test::SavePhoto(dot, dir + "/dot.png") || !VQ::Test::SavePhoto(strip, dir + "/strip.png")) {
    std::fprintf(stderr, "error: cannot write the tiny photos into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

int MakeGrey(const std::string& dir) {
  vigra::BasicImage<vigra::UInt8> grey(320, 240);
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x) grey(x, y) = static_cast<vigra::UInt8>((x ^ y) & 255);
  vigra::exportImage(vigra::srcImageRange(grey), vigra::ImageExportInfo((dir + "/grey.jpg").c_str()));
  return 0;
}

double Grey(const vigra::RGBValue<double>& p) { return (p.red() + p.green() + p.blue()) / 3.0; }

int Check(const std::string& file, int width) {
  vigra::ImageImportInfo info(file.c_str());
  const int height = width / 2;
  if (info.width() != width || info.height() != height || info.numExtraBands() != 1) {
    std::fprintf(stderr, "check: %s is %dx%d with %d extra bands, not %dx%d with alpha\n",
                 file.c_str(), info.width(), info.height(), info.numExtraBands(), width, height);
    return 1;
  }
  vigra::BasicImage<vigra::RGBValue<double>> pano(width, height);
  vigra::BasicImage<double> alpha(width, height);
  vigra::importImageAlpha(info, vigra::destImage(pano), vigra::destImage(alpha));
  const double full = info.getPixelType() == std::string("UINT16") ? 65535.0 : 255.0;

  // Coverage: the horizon row all round, and the share of covered pixels. Eight 60 x 45 degree
  // views at +-3 degrees pitch cover about +-25 degrees of latitude: 25-35 % of the sphere's
  // rows, less where the corners thin out; 0.2..0.45 allows for the levelling's tilt.
  long covered = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) covered += alpha(x, y) >= full * 0.5;
  const double share = static_cast<double>(covered) / (static_cast<double>(width) * height);
  for (int x = 0; x < width; ++x) {
    if (alpha(x, height / 2) < full * 0.5) {
      std::fprintf(stderr, "check: horizon column %d not covered\n", x);
      return 1;
    }
  }
  if (share < 0.2 || share > 0.45) {
    std::fprintf(stderr, "check: %.3f of the panorama covered, expected 0.2..0.45\n", share);
    return 1;
  }

  // The world at the panorama's size, as grey: the mean of the world pixels under each
  // panorama pixel.
  const VQ::Test::SceneImage8& w = VQ::Test::DefaultWorld().image();
  if (w.width() < width || w.height() < height) {
    std::fprintf(stderr, "check: the panorama is larger than the world\n");
    return 1;
  }
  const double sx = static_cast<double>(w.width()) / width;
  const double sy = static_cast<double>(w.height()) / height;
  // Horizon band of +-10 degrees, inside the ring's coverage whatever the levelling did.
  const int band = height / 18;
  const int y0 = height / 2 - band, y1 = height / 2 + band;
  std::vector<double> world_band(static_cast<size_t>(width) * (y1 - y0));
  std::vector<double> pano_band(world_band.size());
  for (int y = y0; y < y1; ++y) {
    const int wy0 = static_cast<int>(y * sy), wy1 = std::max(wy0 + 1, static_cast<int>((y + 1) * sy));
    for (int x = 0; x < width; ++x) {
      const int wx0 = static_cast<int>(x * sx);
      const int wx1 = std::max(wx0 + 1, static_cast<int>((x + 1) * sx));
      double sum = 0;
      for (int j = wy0; j < wy1; ++j)
        for (int i = wx0; i < wx1; ++i) {
          const vigra::RGBValue<vigra::UInt8>& p = w(i, j);
          sum += (p.red() + p.green() + p.blue()) / 3.0;
        }
      world_band[static_cast<size_t>(y - y0) * width + x] =
          sum / ((wx1 - wx0) * (wy1 - wy0)) / 255.0;
      pano_band[static_cast<size_t>(y - y0) * width + x] = Grey(pano(x, y)) / full;
    }
  }
  // Mean absolute difference at every yaw shift.
  std::vector<double> diff(static_cast<size_t>(width), 0.0);
  for (int s = 0; s < width; ++s) {
    double sum = 0;
    for (int y = 0; y < y1 - y0; ++y)
      for (int x = 0; x < width; ++x)
        sum += std::fabs(pano_band[static_cast<size_t>(y) * width + x] -
                         world_band[static_cast<size_t>(y) * width + (x + s) % width]);
    diff[static_cast<size_t>(s)] = sum / (static_cast<double>(width) * (y1 - y0));
  }
  std::vector<double> sorted = diff;
  std::sort(sorted.begin(), sorted.end());
  const double best = sorted.front(), median = sorted[sorted.size() / 2];
  const int shift = static_cast<int>(std::min_element(diff.begin(), diff.end()) - diff.begin());
  std::printf("check: coverage %.3f, best yaw shift %d px, difference %.4f there, median %.4f\n",
              share, shift, best, median);
  // A right panorama differs from the world only by resampling, a sub-degree levelling tilt
  // and the exposure balance; a wrong one is no closer at any shift than at random ones.
  if (best > 0.5 * median) {
    std::fprintf(stderr, "check: the horizon band does not match the world at any yaw\n");
    return 1;
  }
  return 0;
}

// Same size, sample type and bands, and every decoded sample equal; prints how many pixels
// differ and by how much at most otherwise.
int Same(const std::string& a, const std::string& b) {
  vigra::ImageImportInfo ia(a.c_str()), ib(b.c_str());
  if (ia.width() != ib.width() || ia.height() != ib.height() ||
      ia.numBands() != ib.numBands() ||
      std::string(ia.getPixelType()) != std::string(ib.getPixelType())) {
    std::fprintf(stderr, "same: %s is %dx%d %s with %d bands, %s is %dx%d %s with %d bands\n",
                 a.c_str(), ia.width(), ia.height(), ia.getPixelType(), ia.numBands(), b.c_str(),
                 ib.width(), ib.height(), ib.getPixelType(), ib.numBands());
    return 1;
  }
  if (ia.numExtraBands() != 1 || ia.numBands() != 4) {
    std::fprintf(stderr, "same: %s is not RGB with alpha\n", a.c_str());
    return 1;
  }
  using Pixel = vigra::RGBValue<vigra::UInt16>;
  vigra::BasicImage<Pixel> pa(ia.width(), ia.height()), pb(ia.width(), ia.height());
  vigra::BasicImage<vigra::UInt16> aa(ia.width(), ia.height()), ab(ia.width(), ia.height());
  vigra::importImageAlpha(ia, vigra::destImage(pa), vigra::destImage(aa));
  vigra::importImageAlpha(ib, vigra::destImage(pb), vigra::destImage(ab));
  long differing = 0;
  int worst = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < ia.height(); ++y) {
    for (int x = 0; x < ia.width(); ++x) {
      const Pixel& p = pa(x, y);
      const Pixel& q = pb(x, y);
      const int d = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                              std::abs(p.blue() - q.blue()), std::abs(aa(x, y) - ab(x, y))});
      if (d == 0) continue;
      if (differing++ == 0) first_x = x, first_y = y;
      if (differing <= 10) std::fprintf(stderr, "same: %d,%d differs by %d\n", x, y, d);
      worst = std::max(worst, d);
    }
  }
  if (differing == 0) {
    std::printf("same: %dx%d %s, every pixel equal\n", ia.width(), ia.height(),
                ia.getPixelType());
    return 0;
  }
  std::fprintf(stderr, "same: %ld pixels differ (first at %d,%d), by up to %d\n", differing,
               first_x, first_y, worst);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string(argv[1]) == "make") return Make(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "tiny") return MakeTiny(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "grey") return MakeGrey(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "check") {
      const int width = std::atoi(argv[3]);
      if (width >= 16) return Check(argv[2], width);
    }
    if (argc == 4 && std::string(argv[1]) == "same") return Same(argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: stitch_scene make DIR | stitch_scene tiny DIR | stitch_scene grey DIR | "
               "stitch_scene check PANO.tif W | stitch_scene same A.tif B.tif\n");
  return 2;
}
