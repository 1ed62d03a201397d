// Photo import into cached images: band counts, alpha, sample depths, paths, orientation.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vigra/basicimage.hxx>
#include <vigra/impex.hxx>
#include <wx/string.h>

#include <stdexcept>
#include <string>

#include "cached_file_image/cf_import.h"
#include "support/sample_data.h"
#include "support/temp_dir.h"

namespace {
using Rgb8 = vigra::RGBValue<unsigned char>;
using Rgb16 = vigra::RGBValue<unsigned short>;

// vigra takes these paths as UTF-8 bytes, while ImportCachedImage takes a wide string.
// wxString::FromUTF8 gives an empty string for malformed UTF-8, so the path must be well formed.
std::wstring Wide(const std::string& utf8) {
  return wxString::FromUTF8(utf8.c_str()).ToStdWstring();
}

// The casts wrap modulo 256: at x = 36 the red sum 325 becomes 69. Since 9 and 17 are odd, red
// still differs between columns and green between rows up to 256 pixels a side, so a shifted,
// mirrored or transposed pixel counts as a difference.
Rgb8 Colour(int x, int y) {
  return Rgb8(static_cast<unsigned char>(x * 9 + 1), static_cast<unsigned char>(y * 17 + 2),
              static_cast<unsigned char>(x * y + 3));
}

vigra::BasicImage<Rgb8> MakeRgb(int w, int h) {
  vigra::BasicImage<Rgb8> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img(x, y) = Colour(x, y);
  return img;
}

template <class T>
long long DiffersFrom(vigra::CachedFileImage<T>& cached, const vigra::BasicImage<T>& ref) {
  // A size mismatch gives -1, which no pixel count can equal, and returns before the loops could
  // read outside either image.
  if (cached.width() != ref.width() || cached.height() != ref.height()) return -1;
  long long d = 0;
  for (int y = 0; y < ref.height(); ++y)
    for (int x = 0; x < ref.width(); ++x) {
      const T v = cached.PixelRef(x, y);
      d += v != ref(x, y);
    }
  return d;
}

TEST(CFImport, RgbFileImportsAsItIs) {
  VQ::Test::TempDir dir;
  const auto ref = MakeRgb(37, 23);
  vigra::exportImage(vigra::srcImageRange(ref), vigra::ImageExportInfo(dir.file("rgb.png").c_str()));
  vigra::CachedFileImage<Rgb8> img;
  ImportCachedImage(Wide(dir.file("rgb.png")), 1, img);
  EXPECT_EQ(DiffersFrom(img, ref), 0);
}

TEST(CFImport, OutOfRangeCodesImportUnchanged) {
  VQ::Test::TempDir dir;
  const auto ref = MakeRgb(5, 4);
  vigra::exportImage(vigra::srcImageRange(ref), vigra::ImageExportInfo(dir.file("rgb.png").c_str()));
  for (int code : {0, 9, -1}) {
    vigra::CachedFileImage<Rgb8> img(1, 1);
    ImportCachedImage(Wide(dir.file("rgb.png")), code, img);
    EXPECT_EQ(DiffersFrom(img, ref), 0) << "code " << code;
  }
}

TEST(CFImport, TurnedCodesSwapTheSize) {
  VQ::Test::TempDir dir;
  const auto ref = MakeRgb(40, 30);
  vigra::exportImage(vigra::srcImageRange(ref), vigra::ImageExportInfo(dir.file("rgb.png").c_str()));
  for (int code = 1; code <= 8; ++code) {
    vigra::CachedFileImage<Rgb8> img;
    ImportCachedImage(Wide(dir.file("rgb.png")), code, img);
    const bool turned = code >= 5;
    EXPECT_EQ(img.width(), turned ? 30 : 40) << code;
    EXPECT_EQ(img.height(), turned ? 40 : 30) << code;
  }
  vigra::CachedFileImage<Rgb8> six;
  ImportCachedImage(Wide(dir.file("rgb.png")), 6, six);
  // With W = 40, input pixel (7, 5) belongs at (5, 40 - 1 - 7) = (5, 32). The size checks above
  // would pass equally for codes 5, 7 and 8; this pixel tells code 6 from them.
  EXPECT_EQ(six.PixelRef(5, 39 - 7), ref(7, 5)) << "code 6: (y, W-1-x)";
}

TEST(CFImport, RgbaDropsTheAlpha) {
  VQ::Test::TempDir dir;
  const auto ref = MakeRgb(19, 11);
  vigra::BasicImage<vigra::TinyVector<unsigned char, 4>> rgba(19, 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 19; ++x) {
      const Rgb8 c = ref(x, y);
      // Alpha runs from 0 in the first column to 18 * 13 = 234 in the last. An import that
      // multiplied by alpha would change the colours, above all in column 0, where the pixels are
      // fully transparent.
      rgba(x, y) = vigra::TinyVector<unsigned char, 4>(c[0], c[1], c[2],
                                                       static_cast<unsigned char>(x * 13));
    }
  vigra::exportImage(vigra::srcImageRange(rgba), vigra::ImageExportInfo(dir.file("rgba.png").c_str()));
  ASSERT_EQ(vigra::ImageImportInfo(dir.file("rgba.png").c_str()).numBands(), 4);
  vigra::CachedFileImage<Rgb8> img;
  ImportCachedImage(Wide(dir.file("rgba.png")), 1, img);
  EXPECT_EQ(DiffersFrom(img, ref), 0);
  // The manager is shared by the whole process, so the count of 1 is img itself and leaves no room
  // for a temporary.
  EXPECT_EQ(CFImageManager::Instance().ImageCount(), 1u) << "the alpha image is gone";
}

// Grey files are refused by name, in words the user can act on, not with the band count.
TEST(CFImport, GreyFilesAreRefusedByName) {
  VQ::Test::TempDir dir;
  vigra::BasicImage<unsigned char> grey(8, 6, 100);
  vigra::exportImage(vigra::srcImageRange(grey), vigra::ImageExportInfo(dir.file("grey.png").c_str()));
  vigra::exportImage(vigra::srcImageRange(grey), vigra::ImageExportInfo(dir.file("grey.jpg").c_str()));
  vigra::BasicImage<vigra::TinyVector<unsigned char, 2>> twoBands(9, 7);
  vigra::exportImage(vigra::srcImageRange(twoBands),
                     vigra::ImageExportInfo(dir.file("two.tif").c_str()));
  vigra::exportImage(vigra::srcImageRange(twoBands),
                     vigra::ImageExportInfo(dir.file("alpha.png").c_str()));
  for (const char* name : {"grey.png", "grey.jpg", "two.tif", "alpha.png"}) {
    // Confirms that the export kept one or two bands; a file widened to RGB would not exercise the
    // refusal.
    ASSERT_LE(vigra::ImageImportInfo(dir.file(name).c_str()).numBands(), 2) << name;
    vigra::CachedFileImage<Rgb8> img;
    try {
      ImportCachedImage(Wide(dir.file(name)), 1, img);
      ADD_FAILURE() << name << " imported";
    } catch (const PhotoImportError& e) {
      EXPECT_EQ(std::string(e.what()), dir.file(name) + ": greyscale photos are not supported");
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << ": " << e.what();
    }
    // Of the four names, those starting with g are the 8 x 6 files; the other two are 9 x 7. A
    // refused import still resizes its target, so callers cannot count on the old image after this
    // error.
    EXPECT_EQ(img.width(), name[0] == 'g' ? 8 : 9) << "the image took the file's size";
  }
}

TEST(CFImport, SixteenBitTiffKeepsItsSamples) {
  VQ::Test::TempDir dir;
  // The largest samples are 20 * 3000 + 7 = 60007 and 12 * 5000 + 11 = 60011, so nothing wraps.
  // The low bytes vary too, and a detour through eight bits would lose them.
  vigra::BasicImage<Rgb16> ref(21, 13);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 21; ++x)
      ref(x, y) = Rgb16(static_cast<unsigned short>(x * 3000 + 7),
                        static_cast<unsigned short>(y * 5000 + 11), 65535);
  vigra::exportImage(vigra::srcImageRange(ref),
                     vigra::ImageExportInfo(dir.file("deep.tif").c_str()).setPixelType("UINT16"));
  vigra::CachedFileImage<Rgb16> img;
  ImportCachedImage(Wide(dir.file("deep.tif")), 1, img);
  EXPECT_EQ(DiffersFrom(img, ref), 0);
}

TEST(CFImport, NonAsciiPathIsOpened) {
  VQ::Test::TempDir dir;
  const auto ref = MakeRgb(6, 6);
  // The name is spelled as UTF-8 bytes, so it does not depend on the source file's encoding. The
  // dot ends the last hex escape, which would otherwise take in following hex digits.
  const std::string path = dir.file("bild_\xC3\xA4\xE2\x82\xAC.png");  // a-umlaut, euro
  vigra::exportImage(vigra::srcImageRange(ref), vigra::ImageExportInfo(path.c_str()));
  vigra::CachedFileImage<Rgb8> img;
  ImportCachedImage(Wide(path), 1, img);
  EXPECT_EQ(DiffersFrom(img, ref), 0);
}

TEST(CFImport, MissingFilePassesTheImportersError) {
  VQ::Test::TempDir dir;
  vigra::CachedFileImage<Rgb8> img(3, 3);
  EXPECT_THROW(ImportCachedImage(Wide(dir.file("none.png")), 1, img), std::exception);
  EXPECT_EQ(CFImageManager::Instance().ImageCount(), 1u);
}

TEST(CFImport, RealPhotoMatchesAnInMemoryImport) {
  VQ_REQUIRE_SAMPLE("durlach-saumarkt/P1060369.JPG");
  const std::string photo = VQ::Test::SamplePath("durlach-saumarkt/P1060369.JPG");
  const vigra::ImageImportInfo info(photo.c_str());
  vigra::BasicImage<Rgb8> ref(info.width(), info.height());
  vigra::importImage(info, vigra::destImage(ref));
  vigra::CachedFileImage<Rgb8> img;
  ImportCachedImage(Wide(photo), 1, img);
  EXPECT_EQ(DiffersFrom(img, ref), 0);
  // The same image object is used again, so the second import must replace the W x H result of the
  // first with an H x W one.
  ImportCachedImage(Wide(photo), 8, img);
  ASSERT_EQ(img.width(), ref.height());
  long long misplaced = 0;
  // Steps of 7 and 5 check about one pixel in 35, spread over the whole photo.
  for (int y = 0; y < ref.height(); y += 7)
    for (int x = 0; x < ref.width(); x += 5) {
      const Rgb8 v = img.PixelRef(ref.height() - 1 - y, x);  // code 8: (H-1-y, x)
      misplaced += v != ref(x, y);
    }
  EXPECT_EQ(misplaced, 0);
}

}  // namespace
