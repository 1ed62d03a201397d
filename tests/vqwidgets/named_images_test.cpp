/*
 * Fetches pictures by name and checks them pixel by pixel, with no window of its own. A table of
 * names, sizes and mask flags drives one parameterised test per row, which covers decoding through
 * both the image and the bitmap call. The remaining tests check how pictures relate to each other:
 * grey copies, turned or mirrored shapes, and a few outlines given row by row. Nearly all of them
 * rest on telling the key colour from ink by its exact RGB value, so a key-coloured pixel counts
 * as background and anything else counts as drawn.
 */
#include "vqwidgets/images/named_images.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "support/gui.h"
#include "support/log_capture.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::PixelAt;

// Reads the colour channels and not the mask, so it gives the same answer whether or not a mask is
// set. The match is exact: a pixel one step away in one channel already counts as ink. The image
// must be valid and the point must lie inside it.
bool IsTeal(const wxImage& image, int x, int y) {
  return image.GetRed(x, y) == W::kMaskRed && image.GetGreen(x, y) == W::kMaskGreen &&
         image.GetBlue(x, y) == W::kMaskBlue;
}

// One expected picture. The name does double duty: it is the lookup key and also the suffix of the
// generated test's name, so it must be unique in the table and hold just letters, digits and
// underscores, as GoogleTest demands of parameter names.
struct PictureCase {
  const char* name;
  int width, height;
  bool masked;
};
// Each row becomes a NamedPicture test of its own, and TableListsEveryPictureOnce also looks up
// each row's name in the list of names. A picture whose size or mask changes needs its row changed
// with it.
const PictureCase kPictures[] = {
    {W::kImageFoldExpanded, 16, 16, true},  {W::kImageFoldCollapsed, 16, 16, true},
    {W::kImageSashExpanded, 7, 63, false},  {W::kImageSashCollapsed, 7, 63, false},
    {W::kImageFoldChevron, 7, 10, true},
    {W::kImageOpenHand, 32, 32, true},      {W::kImageClosedHand, 32, 32, true},
    {W::kImageCrosshair, 15, 15, true},     {W::kImageCaptionStrip, 148, 15, false},
    {W::kImageHandNormal, 16, 16, true},    {W::kImageHandDrag, 16, 16, true},
    {W::kImageThumbnailCheck, 10, 10, true},
    {W::kImageNavigatorLeft, 20, 60, false},
    {W::kImageNavigatorLeftPressed, 20, 60, false},
    {W::kImageNavigatorLeftHover, 20, 60, false},
    {W::kImageNavigatorLeftDisabled, 20, 60, false},
    {W::kImageNavigatorRight, 20, 60, false},
    {W::kImageNavigatorRightPressed, 20, 60, false},
    {W::kImageNavigatorRightHover, 20, 60, false},
    {W::kImageNavigatorRightDisabled, 20, 60, false},
    {W::kImageNadirBig, 54, 40, true},      {W::kImageZenithBig, 42, 42, true},
    {W::kImagePanoTypeSpherical, 16, 16, true},
    {W::kImagePanoTypeCubic, 16, 16, true},
    {W::kImagePanoTypeCylindrical, 16, 16, true},
    {W::kImagePanoTypeLittlePlanet, 16, 16, true},
    {W::kImageNadir, 16, 16, true},
    {W::kImageZenith, 16, 16, true},
    {W::kImageBrowseFolder, 16, 16, true},
    {W::kImageBrowseFolderDisabled, 16, 16, true},
    {W::kImageLensCircularFisheye, 53, 79, false},
    {W::kImageLensDrumFisheye, 53, 79, false},
    {W::kImageLensFullFrameFisheye, 53, 79, false},
    {W::kImageLensNormal, 53, 79, false},
    {W::kImageToolCollapse, 10, 10, true},
    {W::kImageYprDrag, 28, 28, true},
    {W::kImageYprReset, 25, 25, true},

    {W::kImageCropCenterUp, 14, 14, true},
    {W::kImageCropCenterLeft, 14, 14, true},
    {W::kImageCropCenterRight, 14, 14, true},
    {W::kImageCropCenterDown, 14, 14, true},
    {W::kImageCropRadiusDecrease, 14, 14, true},
    {W::kImageCropRadiusIncrease, 14, 14, true},
    {W::kImageCropCenterUpDisabled, 14, 14, true},
    {W::kImageCropCenterLeftDisabled, 14, 14, true},
    {W::kImageCropCenterRightDisabled, 14, 14, true},
    {W::kImageCropCenterDownDisabled, 14, 14, true},
    {W::kImageCropRadiusDecreaseDisabled, 14, 14, true},
    {W::kImageCropRadiusIncreaseDisabled, 14, 14, true},
    {W::kImageHideMask, 25, 25, true},
    {W::kImageShowMask, 25, 25, true},
    {W::kImageEraser, 25, 25, true},

    {W::kImageThumbnailView, 20, 15, true},
    {W::kImageThumbnailViewDisabled, 20, 15, true},
    {W::kImageOriginalView, 20, 15, true},
    {W::kImageOriginalViewDisabled, 20, 15, true},
    {W::kImageMatchView, 20, 15, true},
    {W::kImageMatchViewDisabled, 20, 15, true},
    {W::kImageSortImages, 20, 15, true},
    {W::kImageSortImagesDisabled, 20, 15, true},
    {W::kImageDisableImage, 16, 16, true},
    {W::kImageDisableImageDisabled, 16, 16, true},
    {W::kImageEnableImage, 16, 16, true},
    {W::kImageEnableImageDisabled, 16, 16, true},
    {W::kImageAddImages, 16, 16, true},
    {W::kImageAddImagesDisabled, 16, 16, true},
    {W::kImageRemoveImages, 16, 16, true},
    {W::kImageRemoveImagesDisabled, 16, 16, true},
    {W::kImageRotateCcw, 16, 16, true},
    {W::kImageRotateCcwDisabled, 16, 16, true},
    {W::kImageRotateCw, 16, 16, true},
    {W::kImageRotateCwDisabled, 16, 16, true},
    {W::kImageAutoMatch, 14, 15, true},
    {W::kImageAutoMatchDisabled, 14, 15, true},
    {W::kImageOverviewBox, 14, 14, true},
    {W::kImageOverviewBoxDisabled, 14, 14, true},
    {W::kImageDeletePoints, 14, 14, true},
    {W::kImageDeletePointsDisabled, 14, 14, true},
    {W::kImageGpsSettings, 16, 16, true},
    {W::kImageCeilFloorAdd, 14, 14, true},
    {W::kImageCeilFloorAddDisabled, 14, 14, true},
    {W::kImageCeilFloorRemove, 14, 14, true},
    {W::kImageCeilFloorRemoveDisabled, 14, 14, true},
    {W::kImageShiftNormal, 16, 16, true},
    {W::kImageShiftDisabled, 16, 16, true},
    {W::kImageUnshiftNormal, 16, 16, true},
    {W::kImageUnshiftDisabled, 16, 16, true},
    {W::kImageSphereCubeTool, 24, 24, true},
    {W::kImageSphereCubeToolDisabled, 24, 24, true},
    {W::kImageLittlePlanetTool, 24, 24, true},
    {W::kImageLittlePlanetToolDisabled, 24, 24, true},
};
// Holds no state; it exists to carry the table row that GetParam returns to the test body.
class NamedPicture : public ::testing::TestWithParam<PictureCase> {};
TEST_P(NamedPicture, DecodesWithItsSizeAndMask) {
  const PictureCase& c = GetParam();
  ASSERT_TRUE(W::HasNamedImage(c.name));
  // The validity check that follows is an ASSERT because size and mask cannot be read from an
  // invalid wxImage; a failed decode ends this row's test there, while the other rows still run.
  const wxImage image = W::NamedImage(c.name);
  ASSERT_TRUE(image.IsOk());
  EXPECT_EQ(image.GetWidth(), c.width);
  EXPECT_EQ(image.GetHeight(), c.height);
  EXPECT_EQ(image.HasMask(), c.masked);
  // The bitmap is asked for separately, so this also covers the mask on the bitmap path.
  // wxBitmap::GetMask returns a pointer, null for a bitmap without a mask, hence the comparison
  // with nullptr before it is matched with the flag.
  const wxBitmap bitmap = W::NamedBitmap(c.name);
  ASSERT_TRUE(bitmap.IsOk());
  EXPECT_EQ(bitmap.GetMask() != nullptr, c.masked);
}
// The generator replaces GoogleTest's running numbers with the picture's name, so a failure names
// the picture and a filter can pick it out even after rows have moved.
INSTANTIATE_TEST_SUITE_P(All, NamedPicture, ::testing::ValuesIn(kPictures),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(NamedImages, TableListsEveryPictureOnce) {
  const auto names = W::NamedImageNames();
  // A set drops repeats, so a name listed twice makes it smaller than the list: three names with
  // one repeated give 2 against 3. The lookups further down can then only give 0 or 1, and 1 means
  // the picture is listed.
  const std::set<wxString> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size());
  for (const PictureCase& c : kPictures) EXPECT_EQ(unique.count(c.name), 1u) << c.name;
}

// The preview panel's tool-bar buttons: three faces of each picture, of one size, masked; the
// normal face lies on the key colour (transparent round the icon), the hover and pressed faces
// on faces of their own, which differ.
TEST(NamedImages, PreviewToolButtonsHaveThreeFaces) {
  for (const char* name : W::kPreviewToolPictures) {
    // The table holds base names, and the three faces are found by suffix: a base of "x" leads to
    // "x_normal", "x_hover" and "x_pressed".
    const wxString base(name);
    const wxImage normal = W::NamedImage(base + "_normal");
    const wxImage hover = W::NamedImage(base + "_hover");
    const wxImage pressed = W::NamedImage(base + "_pressed");
    // The three faces are checked together before any pixel is read, as the size and colour calls
    // below need valid images.
    ASSERT_TRUE(normal.IsOk() && hover.IsOk() && pressed.IsOk()) << name;
    for (const wxImage* face : {&normal, &hover, &pressed}) {
      EXPECT_EQ(face->GetWidth(), 20) << name;
      EXPECT_EQ(face->GetHeight(), 20) << name;
      EXPECT_TRUE(face->HasMask()) << name;
    }
    // The normal face is probed at the corner and the middle of its top row. The other two faces
    // are probed one row lower, at (10, 1), where their own colours must differ from the key and
    // from each other.
    EXPECT_TRUE(IsTeal(normal, 0, 0) && IsTeal(normal, 10, 0)) << name;
    EXPECT_FALSE(IsTeal(hover, 10, 1)) << name << ": the hover face";
    EXPECT_FALSE(IsTeal(pressed, 10, 1)) << name << ": the pressed face";
    EXPECT_NE(PixelAt(hover, 10, 1), PixelAt(pressed, 10, 1)) << name;
    // Each comparison adds 0 or 1, so this ends as the number of drawn pixels out of 20 x 20 =
    // 400. The lower limit rejects a normal face that is nothing but key colour, which would
    // satisfy the corner checks above.
    int ink = 0;  // the icon itself
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) ink += !IsTeal(normal, x, y);
    EXPECT_GT(ink, 20) << name;
  }
}

bool IsBlack(const wxImage& image, int x, int y) {
  return image.GetRed(x, y) == 0 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 0;
}

// The lens samples: the circular fisheye's whole image circle on black, the drum's circle
// cut off at the left and right edges, the full-frame fisheye and the normal lens filled to
// every edge.
TEST(NamedImages, LensSamplesShowTheirImageCircles) {
  // The flags are the expected answers at pairs of opposite border points, and the centre must
  // show picture in each sample. At the 53 x 79 size listed for these pictures the points are (0,
  // 0) and (52, 78), (26, 0) and (26, 78), (0, 39) and (52, 39), with the centre at (26, 39).
  struct Sample {
    const char* name;
    bool corners_black, top_black, sides_black;
  };
  const Sample samples[] = {{W::kImageLensCircularFisheye, true, true, true},
                            {W::kImageLensDrumFisheye, true, true, false},
                            {W::kImageLensFullFrameFisheye, false, false, false},
                            {W::kImageLensNormal, false, false, false}};
  for (const Sample& s : samples) {
    const wxImage image = W::NamedImage(s.name);
    ASSERT_TRUE(image.IsOk()) << s.name;
    const int w = image.GetWidth(), h = image.GetHeight();
    // Both points of a pair must be black to match a true flag, while a single point that isn't
    // black matches a false one.
    EXPECT_EQ(IsBlack(image, 0, 0) && IsBlack(image, w - 1, h - 1), s.corners_black) << s.name;
    EXPECT_EQ(IsBlack(image, w / 2, 0) && IsBlack(image, w / 2, h - 1), s.top_black) << s.name;
    EXPECT_EQ(IsBlack(image, 0, h / 2) && IsBlack(image, w - 1, h / 2), s.sides_black) << s.name;
    EXPECT_FALSE(IsBlack(image, w / 2, h / 2)) << s.name;
  }
}

// The disabled faces of the browse button and the panorama project's tools are grey copies:
// same shape, no colour.
TEST(NamedImages, DisabledFacesAreGreyCopies) {
  const std::pair<const char*, const char*> pairs[] = {
      {W::kImageBrowseFolder, W::kImageBrowseFolderDisabled},
      {W::kImageSphereCubeTool, W::kImageSphereCubeToolDisabled},
      {W::kImageLittlePlanetTool, W::kImageLittlePlanetToolDisabled}};
  for (const auto& [name, grey_name] : pairs) {
    const wxImage normal = W::NamedImage(name);
    const wxImage grey = W::NamedImage(grey_name);
    ASSERT_TRUE(normal.IsOk() && grey.IsOk()) << name;
    // The loops take their bounds from the normal picture and use the same coordinates on the grey
    // one, so unequal sizes must stop the test before any pixel is compared.
    ASSERT_EQ(normal.GetSize(), grey.GetSize()) << name;
    int inked = 0;
    for (int y = 0; y < normal.GetHeight(); ++y) {
      for (int x = 0; x < normal.GetWidth(); ++x) {
        // The shape is compared before the skip below, so a pixel that is background in one
        // picture and ink in the other fails here. An ASSERT keeps a shifted picture from
        // reporting hundreds of pixels.
        ASSERT_EQ(IsTeal(normal, x, y), IsTeal(grey, x, y)) << name << " " << x << "," << y;
        // Background keeps the key colour in the grey copy too, so it is left out of both the ink
        // count and the test for equal channels.
        if (IsTeal(grey, x, y)) continue;
        ++inked;
        EXPECT_EQ(grey.GetRed(x, y), grey.GetGreen(x, y)) << name;
        EXPECT_EQ(grey.GetGreen(x, y), grey.GetBlue(x, y)) << name;
      }
    }
    // Without a minimum of ink, two blank pictures would pass the loops with nothing checked.
    EXPECT_GT(inked, 100) << name;
  }
  // The two conversions are told apart by their right halves.
  const wxImage cube = W::NamedImage(W::kImageSphereCubeTool);
  // Both tools are 24 pixels wide, so column 12 starts the right half. A difference box whose left
  // edge is at 12 or more means that columns 0 to 11 are identical in the two pictures.
  const wxImage planet = W::NamedImage(W::kImageLittlePlanetTool);
  EXPECT_FALSE(VQ::Test::DifferenceBox(cube, planet).IsEmpty());
  EXPECT_GE(VQ::Test::DifferenceBox(cube, planet).GetLeft(), 12);
}

// The crop circle pad: left, right and down are the up arrow turned, and every disabled face
// is a grey copy of its picture.
TEST(NamedImages, TheCropArrowsAreOneArrowTurnedWithGreyDisabledFaces) {
  const wxImage up = W::NamedImage(W::kImageCropCenterUp);
  ASSERT_TRUE(up.IsOk());
  // Pairs a stored picture with the shape worked out from the up arrow, so the up arrow is the one
  // reference for the other three.
  struct Turn {
    const char* name;
    wxImage expected;
  };
  // The argument of Rotate90 is the clockwise flag: an arrow pointing up turned anticlockwise
  // points left, and turned clockwise points right. The pictures are 14 x 14, and a quarter turn
  // of a square keeps its size, so the same loops fit each turned copy.
  const Turn turns[] = {{W::kImageCropCenterLeft, up.Rotate90(false)},
                        {W::kImageCropCenterRight, up.Rotate90(true)},
                        {W::kImageCropCenterDown, up.Rotate180()}};
  for (const Turn& t : turns) {
    const wxImage image = W::NamedImage(t.name);
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 14; ++x)
        ASSERT_EQ(IsTeal(image, x, y), IsTeal(t.expected, x, y)) << t.name << " " << x << "," << y;
  }
  const std::pair<const char*, const char*> faces[] = {
      {W::kImageCropCenterUp, W::kImageCropCenterUpDisabled},
      {W::kImageCropCenterLeft, W::kImageCropCenterLeftDisabled},
      {W::kImageCropCenterRight, W::kImageCropCenterRightDisabled},
      {W::kImageCropCenterDown, W::kImageCropCenterDownDisabled},
      {W::kImageCropRadiusDecrease, W::kImageCropRadiusDecreaseDisabled},
      {W::kImageCropRadiusIncrease, W::kImageCropRadiusIncreaseDisabled}};
  for (const auto& [normal_name, grey_name] : faces) {
    const wxImage normal = W::NamedImage(normal_name), grey = W::NamedImage(grey_name);
    // Counted afresh for each pair, so one blank picture cannot hide behind the ink of another.
    // More than 20 of the 196 pixels must be drawn.
    int inked = 0;
    for (int y = 0; y < 14; ++y) {
      for (int x = 0; x < 14; ++x) {
        ASSERT_EQ(IsTeal(normal, x, y), IsTeal(grey, x, y)) << grey_name << " " << x << "," << y;
        if (IsTeal(grey, x, y)) continue;
        ++inked;
        EXPECT_EQ(grey.GetRed(x, y), grey.GetBlue(x, y)) << grey_name;
      }
    }
    EXPECT_GT(inked, 20) << grey_name;
  }
  // Shrinking and growing the radius are told apart.
  EXPECT_FALSE(VQ::Test::DifferenceBox(W::NamedImage(W::kImageCropRadiusDecrease),
                                       W::NamedImage(W::kImageCropRadiusIncrease))
                   .IsEmpty());
}

// The source images workspace: every disabled face is a grey copy of its picture, the two
// quarter turns are mirror images, and the struck-out shift mark is the shift mark plus a
// stroke.
TEST(NamedImages, TheSourceImagesPicturesHaveGreyFacesAndMirroredTurns) {
  const std::pair<const char*, const char*> faces[] = {
      {W::kImageThumbnailView, W::kImageThumbnailViewDisabled},
      {W::kImageOriginalView, W::kImageOriginalViewDisabled},
      {W::kImageMatchView, W::kImageMatchViewDisabled},
      {W::kImageSortImages, W::kImageSortImagesDisabled},
      {W::kImageDisableImage, W::kImageDisableImageDisabled},
      {W::kImageEnableImage, W::kImageEnableImageDisabled},
      {W::kImageAddImages, W::kImageAddImagesDisabled},
      {W::kImageRemoveImages, W::kImageRemoveImagesDisabled},
      {W::kImageRotateCcw, W::kImageRotateCcwDisabled},
      {W::kImageRotateCw, W::kImageRotateCwDisabled},
      {W::kImageShiftNormal, W::kImageShiftDisabled},
      {W::kImageUnshiftNormal, W::kImageUnshiftDisabled},
      {W::kImageAutoMatch, W::kImageAutoMatchDisabled},
      {W::kImageOverviewBox, W::kImageOverviewBoxDisabled},
      {W::kImageDeletePoints, W::kImageDeletePointsDisabled}};
  for (const auto& [normal_name, grey_name] : faces) {
    const wxImage normal = W::NamedImage(normal_name), grey = W::NamedImage(grey_name);
    // The pictures in this list come in several sizes, such as 20 x 15, 16 x 16 and 14 x 15, so
    // the loop bounds come from each picture and the pair must agree first.
    ASSERT_EQ(normal.GetSize(), grey.GetSize()) << grey_name;
    int inked = 0, coloured = 0;
    for (int y = 0; y < normal.GetHeight(); ++y) {
      for (int x = 0; x < normal.GetWidth(); ++x) {
        ASSERT_EQ(IsTeal(normal, x, y), IsTeal(grey, x, y)) << grey_name << " " << x << "," << y;
        if (IsTeal(grey, x, y)) continue;
        ++inked;
        EXPECT_EQ(grey.GetRed(x, y), grey.GetBlue(x, y)) << grey_name;
        // Counts drawn pixels of the enabled picture whose red and blue differ: (200, 100, 40)
        // adds 1 and (85, 85, 85) adds 0. One such pixel is enough to show that the enabled face
        // is not itself grey, so the pair can be told apart by colour.
        coloured += normal.GetRed(x, y) != normal.GetBlue(x, y);
      }
    }
    EXPECT_GT(inked, 15) << normal_name;
    EXPECT_GT(coloured, 0) << normal_name << " has colour";
  }
  const wxImage ccw = W::NamedImage(W::kImageRotateCcw), cw = W::NamedImage(W::kImageRotateCw);
  // Mirror(true) flips left and right, and the flipped picture must match the other turn in each
  // pixel. The check after it rules out a symmetrical picture, which would equal its own mirror
  // image and make both turns look alike.
  EXPECT_TRUE(VQ::Test::DifferenceBox(ccw.Mirror(true), cw).IsEmpty());
  EXPECT_FALSE(VQ::Test::DifferenceBox(ccw, cw).IsEmpty());
  const wxImage shift = W::NamedImage(W::kImageShiftNormal);
  const wxImage unshift = W::NamedImage(W::kImageUnshiftNormal);
  // Counts the places that are background in the shift mark but drawn in the unshift mark, which
  // is the part the stroke adds outside the mark. Where the stroke crosses the mark itself nothing
  // is counted, so this is less than the whole stroke if they overlap.
  int stroke = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (!IsTeal(shift, x, y)) continue;
      stroke += !IsTeal(unshift, x, y);
    }
  }
  EXPECT_GT(stroke, 5) << "the unshift look strikes the mark out";
}

// Non-teal pixels per row: the triangle's width in that row.
int Inked(const wxImage& image, int row, int* first = nullptr) {
  // The count takes in drawn pixels wherever they lie in the row, gaps or not. The optional output
  // is written at the first of them and left alone on an empty row, which is why callers preset it
  // to -1.
  int count = 0;
  for (int x = 0; x < image.GetWidth(); ++x) {
    if (IsTeal(image, x, row)) continue;
    if (count == 0 && first) *first = x;
    ++count;
  }
  return count;
}

TEST(NamedImages, FoldIconsAreTrianglesOnTheKeyColour) {
  const wxImage down = W::NamedImage(W::kImageFoldExpanded);
  // Rows 6 to 11 hold the triangle, narrowing to a single pixel at the bottom. The left edge
  // follows from the width, centred on column 8: width 9 starts at 8 - 4 = 4 and ends at 12, and
  // width 1 sits at column 8 itself.
  const int widths_down[16] = {0, 0, 0, 0, 0, 0, 9, 7, 5, 5, 3, 1, 0, 0, 0, 0};
  for (int row = 0; row < 16; ++row) {
    int first = -1;
    EXPECT_EQ(Inked(down, row, &first), widths_down[row]) << "row " << row;
    if (widths_down[row] > 0) {
      EXPECT_EQ(first, 8 - widths_down[row] / 2) << "row " << row;
    }
  }
  EXPECT_EQ(PixelAt(down, 8, 8), *wxBLACK);

  const wxImage right = W::NamedImage(W::kImageFoldCollapsed);
  // Each drawn row starts at column 6 and the widths rise and fall evenly around row 8. That row
  // is 6 wide, so it covers columns 6 to 11, and the tip is the pixel (11, 8).
  const int widths_right[16] = {0, 0, 0, 0, 1, 2, 4, 5, 6, 5, 4, 2, 1, 0, 0, 0};
  for (int row = 0; row < 16; ++row) {
    int first = -1;
    EXPECT_EQ(Inked(right, row, &first), widths_right[row]) << "row " << row;
    if (widths_right[row] > 0) {
      EXPECT_EQ(first, 6) << "row " << row;
    }
  }
  EXPECT_FALSE(IsTeal(right, 11, 8)) << "the tip";
}

// Rows 1 to 63 and columns 1 to 7 as the sash table counts them.
wxColour Sash(const wxImage& image, int column, int row) {
  // Shifts the table's counting from one to the image's counting from zero: (1, 1) reads pixel (0,
  // 0), and (7, 63) reads (6, 62), the last pixel of a 7 x 63 picture.
  return PixelAt(image, column - 1, row - 1);
}

TEST(NamedImages, SashTogglesFollowTheirPixelTable) {
  // Entry 0 is an unused filler so that the column number can index the list directly. The shades
  // are symmetrical around column 4, which has a shade of its own.
  const wxColour shades[8] = {wxColour(), wxColour(0x75, 0x91, 0x9C), wxColour(0xBB, 0xC9, 0xD7),
                              wxColour(0xAC, 0xC0, 0xD0), wxColour(0x9A, 0xB7, 0xC6),
                              wxColour(0xAC, 0xC0, 0xD0), wxColour(0xBB, 0xC9, 0xD7),
                              wxColour(0x75, 0x91, 0x9C)};
  struct Arrow {
    const char* name;
    int white[7][2];  // first and last white column of rows 29 to 35
  };
  // The two arrows share the rows and point opposite ways: the first grows rightwards from column
  // 3 to column 6 at row 32, the second leftwards from column 5 to column 2.
  const Arrow arrows[] = {
      {W::kImageSashExpanded, {{3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 5}, {3, 4}, {3, 3}}},
      {W::kImageSashCollapsed, {{5, 5}, {4, 5}, {3, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}},
  };
  for (const Arrow& a : arrows) {
    const wxImage image = W::NamedImage(a.name);
    for (int row = 1; row <= 63; ++row) {
      for (int column = 1; column <= 7; ++column) {
        const bool arrow_row = row >= 29 && row <= 35;
        // The row test must come first, because outside rows 29 to 35 the index row - 29 would
        // leave the seven entries. For row 31 the index is 2, which makes columns 3 to 5 white in
        // both arrows.
        const bool white = arrow_row && column >= a.white[row - 29][0] &&
                           column <= a.white[row - 29][1];
        EXPECT_EQ(Sash(image, column, row), white ? *wxWHITE : shades[column])
            << a.name << " row " << row << " column " << column;
      }
    }
  }
}

TEST(NamedImages, UnknownNameLogsAnErrorAndGivesNoPicture) {
  // Stands before the lookups so that it is already listening when an unknown name is reported.
  VQ::Test::LogCapture log;
  EXPECT_FALSE(W::HasNamedImage("no_such_picture"));
  EXPECT_FALSE(W::NamedImage("no_such_picture").IsOk());
  EXPECT_FALSE(W::NamedBitmap("no_such_picture").IsOk());
  EXPECT_TRUE(log.Contains("no_such_picture", wxLOG_Error));
}

}  // namespace
