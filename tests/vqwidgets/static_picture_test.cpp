/*
 * Exercises a picture control that fits an image into its client area with the proportions kept
 * and white around it. The fixture builds a fresh control of 200 x 100 for each test, and the
 * tests feed it plain red images through SetImage. They then paint it into an image and look at
 * single pixels on both sides of the expected edge.
 */
#include "vqwidgets/picture/static_picture.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "support/gui.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::PixelAt;
using VQ::Test::SolidImage;

const wxColour kRed(255, 0, 0);

// The ceiling/floor panel's patch preview: 200 x 100 of client area.
class StaticPictureTest : public VQ::Test::FrameTest {
 protected:
  StaticPictureTest() : FrameTest(wxSize(400, 300), "Ceiling and floor") {}
  void SetUp() override {
    FrameTest::SetUp();
    panel_ = new wxPanel(frame());
    frame()->SendSizeEvent();
    // The id 42, the position, the border style and the 8 x 8 bitmap are values the control must
    // override or ignore, so the first test can tell its own choices from the caller's.
    picture_ = new W::vqStaticPicture(panel_, 42, wxBitmap(8, 8), wxPoint(30, 30),
                                      wxSize(200, 100), wxBORDER_NONE, "staticPicture");
    // The constructor's size covers the whole window, border included, so the client area is set
    // by itself; the pixel positions below count on exactly 200 x 100.
    picture_->SetClientSize(200, 100);
    VQ::Test::PumpPending();
  }
  wxImage Render() {
    return VQ::Test::PaintToImage(picture_->GetClientSize(),
                                  [&](wxDC& dc) { picture_->Render(dc); });
  }

  // Both windows belong to their wx parents, which destroy them, so the fixture must not delete
  // them.
  wxPanel* panel_ = nullptr;
  W::vqStaticPicture* picture_ = nullptr;
};

TEST_F(StaticPictureTest, ForcesItsIdAndSunkenBorder) {
  EXPECT_EQ(picture_->GetId(), 5105);
  EXPECT_EQ(picture_->GetName(), "staticPicture");
  EXPECT_TRUE(picture_->HasFlag(wxBORDER_SUNKEN));
  EXPECT_FALSE(picture_->GetPicture().IsOk()) << "the bitmap argument is not shown";
  EXPECT_EQ(picture_->GetMinSize(), wxSize(200, 100));
  EXPECT_EQ(picture_->GetPosition(), wxPoint(0, 0)) << "the default position";
  W::vqStaticPicture two_step;
  ASSERT_TRUE(two_step.Create(panel_, 9, wxNullBitmap));
  EXPECT_EQ(two_step.GetId(), 5105);
  ASSERT_TRUE(wxClassInfo::FindClass("vqStaticPicture") != nullptr);
}

TEST_F(StaticPictureTest, AWidePictureIsEnlargedToTheClientArea) {
  ASSERT_EQ(picture_->GetClientSize(), wxSize(200, 100));
  const wxImage patch = SolidImage(100, 50, kRed);
  picture_->SetImage(&patch);
  const wxImage shown = Render();
  VQ::Test::SavePng(shown, "static-picture-wide");
  EXPECT_EQ(PixelAt(shown, 0, 0), kRed);
  EXPECT_EQ(PixelAt(shown, 199, 99), kRed);
}

TEST_F(StaticPictureTest, ASquarePictureIsCentredAcross) {
  // At full height the scale is 1, which leaves (200 - 100) / 2 = 50 white columns on each side:
  // red runs from column 50 to 149.
  const wxImage patch = SolidImage(100, 100, kRed);
  picture_->SetImage(&patch);
  const wxImage shown = Render();
  EXPECT_EQ(PixelAt(shown, 49, 50), *wxWHITE);
  EXPECT_EQ(PixelAt(shown, 50, 0), kRed);
  EXPECT_EQ(PixelAt(shown, 149, 99), kRed);
  EXPECT_EQ(PixelAt(shown, 150, 50), *wxWHITE);
}

TEST_F(StaticPictureTest, NoImageClearsThePicture) {
  const wxImage patch = SolidImage(20, 20, kRed);
  picture_->SetImage(&patch);
  ASSERT_TRUE(picture_->GetPicture().IsOk());
  picture_->SetImage(nullptr);
  EXPECT_FALSE(picture_->GetPicture().IsOk());
  EXPECT_EQ(PixelAt(Render(), 100, 50), *wxWHITE);
  // A null pointer and an image without data must behave alike.
  const wxImage invalid;
  picture_->SetImage(&invalid);
  EXPECT_FALSE(picture_->GetPicture().IsOk());
}

TEST_F(StaticPictureTest, ResizingRefitsThePicture) {
  const wxImage patch = SolidImage(100, 100, kRed);
  picture_->SetImage(&patch);
  // The picture is not set again: the control must refit from what it holds. At 100 x 200 the
  // spare room is now above and below, so red covers rows 50 to 149.
  picture_->SetClientSize(100, 200);
  VQ::Test::PumpPending();
  const wxImage shown = Render();
  EXPECT_EQ(PixelAt(shown, 50, 49), *wxWHITE);
  EXPECT_EQ(PixelAt(shown, 0, 50), kRed);
  EXPECT_EQ(PixelAt(shown, 99, 149), kRed);
  EXPECT_EQ(PixelAt(shown, 50, 150), *wxWHITE);
}

}  // namespace
