/*
 * Drives thumbnail items through loading and drawing, paints them into an image in memory and
 * checks single pixels of the result. The fixture puts a grid control in a frame and writes a
 * small file, whose path the items carry. Picture tests hand an item a ready-made image, call Load
 * with the control and then draw into a fixed box; cell tests ask the control for its geometry
 * first and paint a background into it. Expected coordinates follow from scaling, centring and the
 * box position, so a change to the box shifts nearly all of them. The tests at the end need no
 * window and compare the built-in check mark and arrow pictures.
 */
#include "vqwidgets/thumbnails/thumbnail_item.h"

#include <gtest/gtest.h>
#include <wx/dc.h>
#include <wx/image.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "support/gui.h"
#include "support/temp_dir.h"
#include "vqwidgets/images/named_images.h"
#include "vqwidgets/thumbnails/thumbnail_ctrl.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::PixelAt;
using VQ::Test::SolidImage;

// The same red fills the test images and is expected as the colour of the prohibition sign, so
// tests that look for the sign use a green image instead.
const wxColour kRed(255, 0, 0);
const wxColour kBlue(8, 157, 251);
// The box covers the pixels 10 to 129 in both directions; 130 is the first one outside.
const wxRect kBox(10, 10, 120, 120);

// The tolerance is inclusive and applies to each channel by itself, and alpha is not compared.
// With the default 2, a red of 10 matches 8 but 11 does not. The channels are promoted to int
// before subtracting, so a darker first colour does not wrap round.
bool Near(const wxColour& a, const wxColour& b, int tolerance = 2) {
  return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
         std::abs(a.Blue() - b.Blue()) <= tolerance;
}

// Some pixel within one pixel of (x, y) has the colour (lines of even width sit on either side
// of their coordinate).
bool AnyNear(const wxImage& image, int x, int y, const wxColour& colour) {
  // For (70, 45) this looks at the columns 69 to 71 in the rows 44 to 46.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (Near(PixelAt(image, x + dx, y + dy), colour)) return true;
    }
  }
  return false;
}

// A grid control hosts the items: the cell painting reads its colours, font and check mark,
// and loading reads its image box.
class ThumbnailItemTest : public VQ::Test::FrameTest {
 protected:
  ThumbnailItemTest() : FrameTest(wxSize(400, 300), "Source images") {}
  // The file holds the text "photo" and no picture data. Items get their pixels from the image
  // passed to them, and the file only has to exist for loading to succeed. If the write fails,
  // gtest does not run the test body.
  void SetUp() override {
    FrameTest::SetUp();
    ctrl_ = new W::vqThumbnailCtrl(frame());
    path_ = dir_.file("photo.jpg");
    ASSERT_TRUE(VQ::Test::WriteFileText(path_, "photo"));
    // Position 0 gives the cell geometry.
    ctrl_->Append(new W::vqThumbnailItem(wxString::FromUTF8(path_)));
  }
  // The default canvas is larger than kBox on each side, which leaves white pixels around it for
  // the checks just outside an image.
  wxImage Paint(const std::function<void(wxDC&)>& paint, wxSize size = wxSize(160, 200)) {
    return VQ::Test::PaintToImage(size, paint);
  }
  wxImage DrawImageItem(W::vqImageThumbnailItem& item, int flags) {
    return Paint([&](wxDC& dc) { item.Draw(dc, ctrl_, kBox, flags); });
  }
  // The cell of position 0 and its image box, painted with these flags.
  wxImage DrawCell(int flags, int index = 0) {
    // Both rectangles are stored in the fixture as a side effect, so a test may read cell_ and
    // box_ only after it has called DrawCell. Position 0 exists because SetUp appended an item.
    ctrl_->GetItemRect(0, cell_, false);
    ctrl_->GetItemImageRect(0, box_, false);
    // The painted item is a separate one with the same path; the flags and the index come from the
    // caller and not from the control's own item.
    W::vqThumbnailItem item(wxString::FromUTF8(path_));
    return Paint([&](wxDC& dc) { item.DrawBackground(dc, ctrl_, cell_, box_, flags, index); });
  }

  VQ::Test::TempDir dir_;
  std::string path_;
  // The tests never delete the control; it is created on the frame, and a wxWidgets parent window
  // destroys its children.
  W::vqThumbnailCtrl* ctrl_ = nullptr;
  wxRect cell_, box_;
};

TEST_F(ThumbnailItemTest, AWideImageIsScaledIntoTheBoxAndCentred) {
  // The width limits the scale: 120 / 150 = 0.8 is less than 120 / 100 = 1.2, which gives 120 x
  // 80. The 40 spare rows are split evenly, so the picture fills the rows 30 to 109.
  const wxImage image = SolidImage(150, 100, kRed);
  W::vqImageThumbnailItem item(wxString::FromUTF8(path_), &image);
  ASSERT_TRUE(item.Load(ctrl_, false));
  EXPECT_EQ(item.GetBitmap().GetSize(), wxSize(120, 80));
  EXPECT_DOUBLE_EQ(item.GetScale(), 0.8);
  const wxImage picture = DrawImageItem(item, W::vqTHUMB_STATE_ENABLED);
  VQ::Test::SavePng(picture, "thumbnail-item-scaled");
  // 20 pixels below the top of the box, across its whole width.
  EXPECT_EQ(PixelAt(picture, 10, 29), *wxWHITE);
  EXPECT_EQ(PixelAt(picture, 10, 30), kRed);
  EXPECT_EQ(PixelAt(picture, 129, 109), kRed);
  EXPECT_EQ(PixelAt(picture, 129, 110), *wxWHITE);
  EXPECT_EQ(PixelAt(picture, 130, 60), *wxWHITE);
}

TEST_F(ThumbnailItemTest, ASmallImageIsNeverEnlarged) {
  // The factor 120 / 100 = 1.2 would fit the box, but the scale stops at 1. The spare space of 20
  // columns and 70 rows is halved, so the picture starts at (10 + 10, 10 + 35) = (20, 45) and ends
  // at (119, 94).
  const wxImage image = SolidImage(100, 50, kRed);
  W::vqImageThumbnailItem item(wxString::FromUTF8(path_), &image);
  ASSERT_TRUE(item.Load(ctrl_, false));
  EXPECT_EQ(item.GetBitmap().GetSize(), wxSize(100, 50));
  EXPECT_DOUBLE_EQ(item.GetScale(), 1.0);
  const wxImage picture = DrawImageItem(item, W::vqTHUMB_STATE_ENABLED);
  EXPECT_EQ(PixelAt(picture, 19, 45), *wxWHITE);
  EXPECT_EQ(PixelAt(picture, 20, 45), kRed);
  EXPECT_EQ(PixelAt(picture, 119, 94), kRed);
  EXPECT_EQ(PixelAt(picture, 120, 94), *wxWHITE);
  EXPECT_EQ(PixelAt(picture, 60, 95), *wxWHITE);
}

// With the scale 0.8, a circle at (75, 50) with radius 40 is drawn around the point 60, 40
// pixels right of and below the image's top left (box (10, 10) + offset (0, 20)), radius 32.
TEST_F(ThumbnailItemTest, TheDottedCircleFollowsTheScale) {
  const wxImage image = SolidImage(150, 100, wxColour(90, 90, 90));
  W::vqImageThumbnailItem item(wxString::FromUTF8(path_), &image);
  ASSERT_TRUE(item.Load(ctrl_, false));
  item.SetCircle(75, 50, 40);
  const wxImage picture = DrawImageItem(item, W::vqTHUMB_STATE_ENABLED);
  VQ::Test::SavePng(picture, "thumbnail-item-circle");
  int red = 0;
  for (int y = 0; y < picture.GetHeight(); ++y) {
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const wxColour c = PixelAt(picture, x, y);
      // The limits let blended edge pixels of the line through, while the grey of the image, 90 in
      // each channel, is passed over.
      if (!(c.Red() > 200 && c.Green() < 80 && c.Blue() < 80)) continue;
      ++red;
      // The half pixel moves from the pixel's corner to its centre. The circle's centre on the
      // canvas is (10 + 60, 10 + 20 + 40) = (70, 70).
      const double d = std::hypot(x + 0.5 - 70, y + 0.5 - 70);
      EXPECT_NEAR(d, 32, 1.5) << "at " << x << ", " << y;
    }
  }
  // Without a lower bound the loop would also pass if no circle were drawn. The bound is far below
  // the circumference of about 201 pixels because the line is dotted.
  EXPECT_GT(red, 30);

  item.SetCircle(75, 50, 0);
  const wxImage none = DrawImageItem(item, W::vqTHUMB_STATE_ENABLED);
  // The point (102, 70) lies on the former circle and still inside the picture, so the plain image
  // colour shows that the circle has gone.
  EXPECT_EQ(PixelAt(none, 70 + 32, 70), wxColour(90, 90, 90)) << "radius 0: no circle";
}

TEST_F(ThumbnailItemTest, ADisabledItemIsGreyWithAProhibitionSign) {
  const wxImage image = SolidImage(100, 50, wxColour(0, 200, 0));
  W::vqImageThumbnailItem item(wxString::FromUTF8(path_), &image);
  ASSERT_TRUE(item.Load(ctrl_, false));
  // Flags of 0 lack the enabled bit, and that alone selects the grey picture and the sign. The
  // grey 117 is the green share of the usual luminance sum, 0.587 * 200 = 117.4. It is sampled
  // near the corner, well away from the circle around (70, 70).
  const wxImage picture = DrawImageItem(item, 0);
  VQ::Test::SavePng(picture, "thumbnail-item-disabled");
  // The bitmap sits at (20, 45); its centre (70, 70) lies on the slash.
  EXPECT_TRUE(Near(PixelAt(picture, 22, 47), wxColour(117, 117, 117)))
      << VQ::Test::ColourText(PixelAt(picture, 22, 47));
  EXPECT_EQ(PixelAt(picture, 70, 70), kRed);
  // The circle of radius 25 passes through (70, 45 + 0) at the top.
  EXPECT_TRUE(AnyNear(picture, 70, 45, kRed));
}

TEST_F(ThumbnailItemTest, AMarkedItemShowsTheRingAndTwoDiscs) {
  const wxImage image = SolidImage(100, 50, wxColour(0, 200, 0));
  W::vqImageThumbnailItem item(wxString::FromUTF8(path_), &image);
  ASSERT_TRUE(item.Load(ctrl_, false));
  const wxColour yellow(255, 204, 0);
  // The enabled bit is missing here too, so the prohibition sign is drawn as well and the yellow
  // must cover it. (70, 45) and (45, 70) are the top and the left end of a ring of radius 25.
  const wxImage picture = DrawImageItem(item, W::vqTHUMB_STATE_MARKED);
  VQ::Test::SavePng(picture, "thumbnail-item-marked-disabled");
  EXPECT_EQ(PixelAt(picture, 90, 70), yellow) << "the right disc, on top of the sign";
  EXPECT_TRUE(AnyNear(picture, 70, 45, yellow)) << "the ring over the sign's circle";
  EXPECT_TRUE(AnyNear(picture, 45, 70, yellow));
}

TEST_F(ThumbnailItemTest, LoadingKeepsWhatItHasUnlessForced) {
  // The item hands back the very address it was given, as the GetImage checks show, so both images
  // are declared before it and outlive it.
  const wxImage first = SolidImage(150, 100, kRed);
  const wxImage second = SolidImage(60, 60, kRed);
  W::vqImageThumbnailItem item(wxString::FromUTF8(path_), &first);
  ASSERT_TRUE(item.Load(ctrl_, false));
  // Removing the file separates the two paths: an unforced load returns early with the picture it
  // has, a forced one looks for the file and fails. A failed load must change neither the bitmap
  // nor the image pointer.
  ASSERT_EQ(std::remove(path_.c_str()), 0);
  EXPECT_TRUE(item.Load(ctrl_, false)) << "a picture is kept without asking the file";
  EXPECT_FALSE(item.LoadWithImage(ctrl_, true, &second)) << "the file has gone";
  EXPECT_EQ(item.GetBitmap().GetSize(), wxSize(120, 80)) << "the old picture stays";
  EXPECT_EQ(item.GetImage(), &first) << "and so does the old image";

  ASSERT_TRUE(VQ::Test::WriteFileText(path_, "photo"));
  EXPECT_TRUE(item.LoadWithImage(ctrl_, true, &second));
  EXPECT_EQ(item.GetBitmap().GetSize(), wxSize(60, 60));
  EXPECT_EQ(item.GetImage(), &second);
  // A default-constructed image is not valid, and a null pointer is refused in the same way, even
  // though the file exists again.
  const wxImage invalid;
  EXPECT_FALSE(item.LoadWithImage(ctrl_, true, &invalid));
  EXPECT_FALSE(item.LoadWithImage(ctrl_, true, nullptr));

  W::vqImageThumbnailItem missing(wxString::FromUTF8(dir_.file("none.jpg")), &first);
  EXPECT_FALSE(missing.Load(ctrl_, false));
  EXPECT_FALSE(missing.GetBitmap().IsOk());
  const wxImage blank = Paint([&](wxDC& dc) {
    // Draw reports true even without a bitmap, unlike the base item, whose Draw returns false.
    EXPECT_TRUE(missing.Draw(dc, ctrl_, kBox, W::vqTHUMB_STATE_ENABLED));
  });
  EXPECT_EQ(PixelAt(blank, 70, 70), *wxWHITE) << "no picture: nothing drawn";
}

TEST_F(ThumbnailItemTest, TheBaseItemHasNoPicture) {
  W::vqThumbnailItem item(wxString::FromUTF8(path_));
  const wxImage image = SolidImage(10, 10, kRed);
  EXPECT_FALSE(item.LoadWithImage(ctrl_, true, &image));
  EXPECT_FALSE(item.Load(ctrl_, true));
  // Setting the sixteen low state bits at once shows that no combination of flags makes the base
  // item draw a picture.
  const wxImage picture =
      Paint([&](wxDC& dc) { EXPECT_FALSE(item.Draw(dc, ctrl_, kBox, 0xFFFF)); });
  EXPECT_EQ(PixelAt(picture, 70, 70), *wxWHITE);
  // A copy duplicates every field.
  item.SetDateText("2014:05:03");
  item.SetCircle(1, 2, 3);
  item.SetPositionKey(9);
  const W::vqThumbnailItem copy(item);
  EXPECT_EQ(copy.GetPath(), item.GetPath());
  EXPECT_EQ(copy.GetDateText(), "2014:05:03");
  EXPECT_EQ(copy.GetCircleRadius(), 3);
  EXPECT_EQ(copy.GetPositionKey(), 9);
}

TEST_F(ThumbnailItemTest, AnUnselectedCellHasTheItemFillAndAGreyFrame) {
  const wxImage picture = DrawCell(W::vqTHUMB_STATE_ENABLED);
  VQ::Test::SavePng(picture, "thumbnail-cell-plain");
  EXPECT_EQ(PixelAt(picture, cell_.x + 60, cell_.y + 60), ctrl_->GetItemBackgroundColour());
  EXPECT_TRUE(AnyNear(picture, cell_.x, cell_.y + cell_.height / 2, wxColour(218, 218, 218)));
  // The right frame line is looked for around x + width, one past the last column of the cell; the
  // search by one pixel also accepts the last column itself.
  EXPECT_TRUE(AnyNear(picture, cell_.x + cell_.width, cell_.y + cell_.height / 2,
                      wxColour(218, 218, 218)));
}

TEST_F(ThumbnailItemTest, ASelectedCellIsFilledByFocus) {
  // Neither call sets the enabled bit, so the fill depends on selection and focus alone: 175
  // without the focus, the darker 140 with it.
  wxImage picture = DrawCell(W::vqTHUMB_STATE_SELECTED);
  EXPECT_EQ(PixelAt(picture, cell_.x + 60, cell_.y + 60), wxColour(175, 175, 175));
  EXPECT_TRUE(AnyNear(picture, cell_.x, cell_.y + cell_.height / 2, kBlue));
  picture = DrawCell(W::vqTHUMB_STATE_SELECTED | W::vqTHUMB_STATE_CTRL_FOCUS);
  EXPECT_EQ(PixelAt(picture, cell_.x + 60, cell_.y + 60), wxColour(140, 140, 140));
}

TEST_F(ThumbnailItemTest, ATaggedCellHasAThinFrameAndTheCheckMark) {
  const wxImage picture = DrawCell(W::vqTHUMB_STATE_TAGGED | W::vqTHUMB_STATE_SELECTED);
  VQ::Test::SavePng(picture, "thumbnail-cell-tagged");
  const int x = cell_.x, y = cell_.y, w = cell_.width, h = cell_.height;
  EXPECT_EQ(PixelAt(picture, x + 60, y + 60), wxColour(175, 175, 175)) << "selected fill";
  // Exact pixels are compared here, since a search of the neighbours could not tell a line of one
  // pixel from a wider one.
  EXPECT_EQ(PixelAt(picture, x, y + h / 2), ctrl_->GetTagColour());
  EXPECT_EQ(PixelAt(picture, x + w - 1, y + h / 2), ctrl_->GetTagColour());
  EXPECT_EQ(PixelAt(picture, x + 60, y + h - 1), ctrl_->GetTagColour());
  EXPECT_NE(PixelAt(picture, x + 1, y + h / 2), ctrl_->GetTagColour()) << "one pixel wide";
  // The check mark's rows 1 and 8 at the top right: (8, 1) and (3, 8) are black.
  const int cx = x + w - 10;
  EXPECT_EQ(PixelAt(picture, cx + 8, y + 1), *wxBLACK);
  EXPECT_EQ(PixelAt(picture, cx + 3, y + 8), *wxBLACK);
  EXPECT_NE(PixelAt(picture, cx + 3, y + 2), *wxBLACK) << "masked";
}

// Caption pixels: the position number in the caption blue (blended at its edges).
bool IsCaptionInk(const wxColour& c) { return c.Blue() > 180 && c.Red() < 120 && c.Green() > 100; }

TEST_F(ThumbnailItemTest, TheCaptionIsClippedToTheStripAboveTheImage) {
  // The index counts from 0 and the caption from 1, so index 41 is painted as "42".
  const wxImage picture = DrawCell(W::vqTHUMB_STATE_ENABLED, 41);
  VQ::Test::SavePng(picture, "thumbnail-cell-caption");
  int inside = 0, outside = 0;
  // Two pixels are left out along each edge so that the frame is not examined.
  for (int y = cell_.y + 2; y < cell_.y + cell_.height - 2; ++y) {
    for (int x = cell_.x + 2; x < cell_.x + cell_.width - 2; ++x) {
      if (!IsCaptionInk(PixelAt(picture, x, y))) continue;
      if (y < box_.y) {
        ++inside;
      } else {
        ++outside;
      }
    }
  }
  EXPECT_GT(inside, 5) << "\"42\" above the image box";
  EXPECT_EQ(outside, 0);
}

TEST_F(ThumbnailItemTest, TheDropMarkerRunsDownTheImageBoxRightEdge) {
  const wxImage picture = DrawCell(W::vqTHUMB_STATE_DROP_TARGET);
  // The marker is expected in the last column of the image box; the second check makes sure that
  // it is a line and not a fill.
  EXPECT_EQ(PixelAt(picture, box_.x + box_.width - 1, box_.y + box_.height / 2), kBlue);
  EXPECT_NE(PixelAt(picture, box_.x + box_.width / 2, box_.y + box_.height / 2), kBlue);
}

TEST(ThumbnailPictures, TheCheckMarkFollowsItsPixelTable) {
  const wxImage check = W::NamedImage(W::kImageThumbnailCheck);
  ASSERT_TRUE(check.IsOk());
  // Each '#' stands for a black pixel and each '.' for any other colour, so the masked pixels must
  // not be stored as black.
  const char* rows[10] = {"..........", "........##", ".......###", "......###.",
                          "##...###..", "###.###...", ".#####....", "..###.....",
                          "...#......", ".........."};
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool black = PixelAt(check, x, y) == *wxBLACK;
      EXPECT_EQ(black, rows[y][x] == '#') << x << ", " << y;
    }
  }
}

TEST(ThumbnailPictures, NavigatorArrowsMirrorEachOtherAndTheDisabledOnesAreLight) {
  const std::pair<const char*, const char*> pairs[] = {
      {W::kImageNavigatorLeft, W::kImageNavigatorRight},
      {W::kImageNavigatorLeftPressed, W::kImageNavigatorRightPressed},
      {W::kImageNavigatorLeftHover, W::kImageNavigatorRightHover},
      {W::kImageNavigatorLeftDisabled, W::kImageNavigatorRightDisabled}};
  for (const auto& [left_name, right_name] : pairs) {
    const wxImage left = W::NamedImage(left_name);
    const wxImage right = W::NamedImage(right_name);
    ASSERT_TRUE(left.IsOk() && right.IsOk());
    // An empty difference box means that no pixel differs after the left arrow is flipped
    // horizontally.
    EXPECT_TRUE(VQ::Test::DifferenceBox(left.Mirror(true), right).IsEmpty()) << left_name;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 20; ++x) {
        const wxColour c = PixelAt(left, x, y);
        ASSERT_TRUE(c.Red() == c.Green() && c.Green() == c.Blue()) << "grey " << left_name;
      }
    }
  }
  const wxImage disabled = W::NamedImage(W::kImageNavigatorLeftDisabled);
  for (int y = 0; y < 60; ++y) {
    // Reading the red channel is enough, because the loop above has shown that all three channels
    // are equal.
    for (int x = 0; x < 20; ++x) ASSERT_GE(PixelAt(disabled, x, y).Red(), 200);
  }
}

}  // namespace
