#pragma once
// Cube strips for the tiler tests, made straight in cached images, and readers of a tile
// folder: its file names, what ImageMagick's identify says of each file, and tiles decoded by
// VIGRA.
#include <dirent.h>
#include <sys/stat.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <vigra/impex.hxx>

#include "scs_fixtures.h"
#include "scubicsphere/multires/multires_tiled.h"
#include "support/child_process.h"

#ifndef VQ_IDENTIFY
#error "the tiler tests need ImageMagick's identify"
#endif

namespace VQ::Test::Scs {

// A smooth strip of six F x F faces, each with its own colour ramp, so that neighbouring
// pixels differ little (JPEG keeps it well) and every face and place looks different.
template <class T>
CachedRgb<T> SmoothStrip(int F, int faces = 6) {
  CachedRgb<T> strip(faces * F, F);
  for (int y = 0; y < F; ++y)
    for (int x = 0; x < faces * F; ++x) {
      const int k = x / F;
      const double u = double(x % F) / F, v = double(y) / F;
      const double c[3] = {0.15 + 0.7 * u, 0.15 + 0.7 * v,
                           0.2 + 0.1 * k + 0.1 * std::sin(3.0 * u + 2.0 * v)};
      Rgb<T> p;
      for (int i = 0; i < 3; ++i) p[i] = static_cast<T>(c[i] * kMax<T> + 0.5);
      strip.PixelRef(x, y) = p;
    }
  return strip;
}

// Six faces of one colour each.
template <class T>
CachedRgb<T> UniformStrip(int F, const Rgb<T> colours[6]) {
  CachedRgb<T> strip(6 * F, F);
  for (int y = 0; y < F; ++y)
    for (int x = 0; x < 6 * F; ++x) strip.PixelRef(x, y) = colours[x / F];
  return strip;
}

inline std::set<std::string> FolderNames(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.insert(n);
    }
    ::closedir(d);
  }
  return names;
}

// The names the pyramid of six faces of F pixels consists of.
inline std::set<std::string> ExpectedTileNames(int F) {
  std::set<std::string> names{"preview.jpg"};
  const int L = GetLevelCount(F);
  for (int f = 0; f < 6; ++f)
    for (int l = 1; l <= L; ++l)
      for (int r = 0; r < TilesPerSide(l); ++r)
        for (int c = 0; c < TilesPerSide(l); ++c)
          names.insert(std::to_string(l - 1) + "_" + std::to_string(f) + "_" + std::to_string(r) +
                       "_" + std::to_string(c) + ".jpg");
  return names;
}

// "FORMAT WIDTH HEIGHT" of each named file of `dir`, by one run of identify.
inline std::map<std::string, std::string> IdentifyAll(const std::string& dir,
                                                      const std::set<std::string>& names) {
  std::vector<std::string> argv{VQ_IDENTIFY, "-format", "%f %m %w %h\n"};
  for (const std::string& n : names) argv.push_back(dir + "/" + n);
  const ChildResult r = RunChild(argv, {}, 300000);
  EXPECT_TRUE(r.exited && r.code == 0) << "identify: " << r.err;
  std::map<std::string, std::string> out;
  std::istringstream lines(r.out);
  std::string name, format, w, h;
  while (lines >> name >> format >> w >> h) out[name] = format + " " + w + " " + h;
  return out;
}

// Every named file is a JPEG of the given size.
inline ::testing::AssertionResult AllJpegsOfSize(const std::string& dir,
                                                 const std::set<std::string>& names, int w,
                                                 int h) {
  const auto ids = IdentifyAll(dir, names);
  const std::string want = "JPEG " + std::to_string(w) + " " + std::to_string(h);
  for (const std::string& n : names) {
    const auto it = ids.find(n);
    if (it == ids.end()) return ::testing::AssertionFailure() << n << " not identified";
    if (it->second != want)
      return ::testing::AssertionFailure() << n << " is " << it->second << ", not " << want;
  }
  return ::testing::AssertionSuccess();
}

inline MemRgb<unsigned char> ReadRgb8(const std::string& path) {
  vigra::ImageImportInfo info(path.c_str());
  MemRgb<unsigned char> img(info.width(), info.height());
  vigra::importImage(info, vigra::destImage(img));
  return img;
}

inline bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace VQ::Test::Scs
