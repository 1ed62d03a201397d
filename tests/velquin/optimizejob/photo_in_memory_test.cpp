// The feature search's photo in memory against the cached import it stands in for: the same
// pixels in every orientation, at both depths, and the same refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>
#include <vigra/stdimage.hxx>

#include "cached_file_image/cf_import.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"
#include "velquin/optimizejob/photo_in_memory.h"

namespace {

// Each channel takes the next step of one linear congruential sequence, so a seed gives the same
// pixels on every run. Unsigned arithmetic wraps without undefined behaviour. The shift drops the
// twelve lowest bits, which repeat after short periods in such a generator. An 8-bit sample
// therefore holds bits 12 to 19 and a 16-bit one bits 12 to 27.
template <class T>
vigra::BasicImage<vigra::RGBValue<T>> Noise(int w, int h, unsigned seed) {
  vigra::BasicImage<vigra::RGBValue<T>> img(w, h);
  unsigned v = seed;
  for (auto it = img.begin(); it != img.end(); ++it) {
    for (int b = 0; b < 3; ++b) {
      v = v * 1103515245u + 12345u;
      (*it)[b] = static_cast<T>(v >> 12);
    }
  }
  return img;
}

template <class Image>
void Write(const Image& img, const std::string& path) {
  vigra::ImageExportInfo info(path.c_str());
  // The length test must come first: for a shorter path the unsigned subtraction would wrap and
  // substr would throw.
  if (path.size() > 4 && path.substr(path.size() - 4) == ".tif") info.setCompression("NONE");
  vigra::exportImage(vigra::srcImageRange(img), info);
}

template <class Sample>
vigra::BasicImage<vigra::RGBValue<Sample>> Cached(const std::string& path, int code) {
  vigra::CachedFileImage<vigra::RGBValue<Sample>> image;
  // The path is widened byte by byte, which keeps ASCII characters intact but does not decode
  // UTF-8.
  ImportCachedImage<Sample>(std::wstring(path.begin(), path.end()), code, image);
  return VQ::Test::ToMemory(image);
}

template <class Sample>
vigra::BasicImage<vigra::RGBValue<Sample>> InMemory(const std::string& path, int code) {
  // No test photo is 3 by 2 or 2 by 3, so an import that kept the caller's size would fail the
  // comparison.
  vigra::BasicImage<vigra::RGBValue<Sample>> image(3, 2);  // replaced whole
  velquin::ImportPhotoInMemory<Sample>(path, code, image);
  return image;
}

// An empty result means the import succeeded, otherwise it is the exception's message. Exceptions
// not derived from std::exception pass through and fail the test in gtest.
template <class Sample>
std::string Refusal(const std::string& path, bool memory) {
  try {
    if (memory) InMemory<Sample>(path, 1);
    else Cached<Sample>(path, 1);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class PhotoInMemory : public ::testing::Test {
 protected:
  VQ::Test::TempDir dir;
};

// Odd sizes, JPEG, PNG and TIFF at 8 and 16 bits, RGBA without its alpha; orientation codes
// 1 to 8 and two outside that range.
TEST_F(PhotoInMemory, SamePixelsAsTheCachedImportInEveryOrientation) {
  // Lossy JPEG does no harm here, since both imports decode the same file and the noise itself is
  // never compared. Width and height differ in each photo, so an orientation that swaps the sides
  // changes the shape too, such as 37 by 23 to 23 by 37.
  Write(Noise<vigra::UInt8>(37, 23, 1), dir.file("a.jpg"));
  Write(Noise<vigra::UInt8>(1, 17, 2), dir.file("column.jpg"));
  Write(Noise<vigra::UInt8>(29, 3, 3), dir.file("b.png"));
  Write(Noise<vigra::UInt16>(19, 31, 4), dir.file("c16.png"));
  Write(Noise<vigra::UInt16>(41, 13, 5), dir.file("d16.tif"));
  vigra::ImageExportInfo rgba(dir.file("e.png").c_str());
  // The alpha is about half of full scale, so colours blended with it in just one of the two
  // imports would differ.
  const vigra::BImage alpha(11, 9, vigra::UInt8(128));
  vigra::exportImageAlpha(vigra::srcImageRange(Noise<vigra::UInt8>(11, 9, 6)),
                          vigra::srcImage(alpha), rgba);
  struct File {
    const char* name;
    int depth;
  };
  for (const File f : {File{"a.jpg", 8}, File{"column.jpg", 8}, File{"b.png", 8},
                       File{"c16.png", 16}, File{"d16.tif", 16}, File{"e.png", 8}}) {
    const std::string path = dir.file(f.name);
    for (int code = 0; code <= 9; ++code) {
      // The sample type is a template argument, so the run-time depth has to choose between two
      // written-out calls.
      if (f.depth == 8)
        EXPECT_TRUE(VQ::Test::SameImage(InMemory<vigra::UInt8>(path, code),
                                        Cached<vigra::UInt8>(path, code)))
            << f.name << " orientation " << code;
      else
        EXPECT_TRUE(VQ::Test::SameImage(InMemory<vigra::UInt16>(path, code),
                                        Cached<vigra::UInt16>(path, code)))
            << f.name << " orientation " << code;
    }
  }
  // An 8-bit photo read at 16 bits keeps its values.
  for (const char* name : {"a.jpg", "b.png"})
    for (int code : {1, 5, 8})
      EXPECT_TRUE(VQ::Test::SameImage(InMemory<vigra::UInt16>(dir.file(name), code),
                                      Cached<vigra::UInt16>(dir.file(name), code)))
          << name << " at 16 bits, orientation " << code;
  // A 16-bit photo read at 8 bits is clamped as the cached import clamps it.
  EXPECT_TRUE(VQ::Test::SameImage(InMemory<vigra::UInt8>(dir.file("c16.png"), 6),
                                  Cached<vigra::UInt8>(dir.file("c16.png"), 6)));
}

TEST_F(PhotoInMemory, RefusesWhatTheCachedImportRefuses) {
  vigra::BImage grey(13, 7, vigra::UInt8(90));
  Write(grey, dir.file("grey.jpg"));
  Write(Noise<vigra::UInt8>(64, 48, 7), dir.file("whole.jpg"));
  const std::string whole = VQ::Test::ReadFileText(dir.file("whole.jpg"));
  // Half of more than 400 bytes leaves at least 200, so the cut file still has a real JPEG
  // beginning and fails for its missing rest.
  ASSERT_GT(whole.size(), 400u);
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("cut.jpg"), whole.substr(0, whole.size() / 2)));
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("text.jpg"), "not a photo"));
  // One photo has a single channel, one ends early, one is no image, and absent.jpg is never
  // written.
  for (const char* name : {"grey.jpg", "cut.jpg", "text.jpg", "absent.jpg"}) {
    const std::string path = dir.file(name);
    const std::string cached = Refusal<vigra::UInt8>(path, false);
    // Without this check, two successful imports would both give an empty text and pass as equal
    // refusals.
    EXPECT_FALSE(cached.empty()) << name;
    EXPECT_EQ(Refusal<vigra::UInt8>(path, true), cached) << name;
  }
}

}  // namespace
