// The photo agent over source photos registered in the image pool: strict containment in the
// shown photo, orientation, the blank-mask fallback, pasting into the mask file, clones.
#include "velquin/photoedit/image_descript_imp.h"

#include <gtest/gtest.h>

#include "datamodel/image_pool.h"
#include "support/gui.h"
#include "tests/velquin/photoedit/photo_fixtures.h"

namespace {

using velquin::vqImageDescriptImp;
using VQ::Test::PixelAt;

// Checks the photo agent against photos whose pixels are known beforehand. A test writes a pattern
// file, names it in a SourceImage record, builds the agent from that record and compares sizes,
// colours and alpha with values worked out from the pattern. With Orientation 6 the shown photo is
// the stored one turned, and rectangles and results are in shown pixels. Masks go in through
// PasteMask and come back through GetMask or GetMaskSubImage.
class PhotoAgent : public PhotoEditTest::PhotoPanelTest {};

// Needs an alpha channel as well as a valid image, so a mask that could not be made does not pass
// for a blank one. Alpha 0 is not enough either: the colour under it must be black.
bool AllTransparentBlack(const wxImage& mask) {
  if (!mask.IsOk() || !mask.HasAlpha()) return false;
  for (int y = 0; y < mask.GetHeight(); ++y) {
    for (int x = 0; x < mask.GetWidth(); ++x) {
      if (mask.GetAlpha(x, y) != 0 || PixelAt(mask, x, y) != *wxBLACK) return false;
    }
  }
  return true;
}

TEST_F(PhotoAgent, OverTheEmptyRecordItIsNotValidAndGivesNothing) {
  vqImageDescriptImp agent{SourceImage()};
  EXPECT_FALSE(agent.IsOk());
  EXPECT_EQ(agent.GetSize(), wxSize(0, 0));
  EXPECT_FALSE(agent.GetImage().IsOk());
  EXPECT_FALSE(agent.GetSubImage(wxRect(0, 0, 1, 1)).IsOk());
  EXPECT_FALSE(agent.GetMask().IsOk());
  EXPECT_FALSE(agent.GetMaskSubImage(wxRect(0, 0, 1, 1)).IsOk());
  // The part is valid and has alpha, so the empty record is the one thing that can keep it from
  // being stored.
  wxImage part(2, 2, true);
  part.InitAlpha();
  agent.PasteMask(part, wxRect(0, 0, 2, 2));
  // The pool is one shared instance, so a count of 0 also needs it to have been empty when the
  // test began.
  EXPECT_EQ(ImagePool::Instance()->GetCount(), 0u) << "nothing reached the pool";
  // The result is dereferenced at once: an agent that is not valid must still return an object,
  // itself not valid, and not null.
  EXPECT_FALSE(agent.Clone()->IsOk());
}

// Stored 40 x 30 and turned by a quarter: shown 30 x 40; rectangles are judged whole against
// the shown size, never clipped.
TEST_F(PhotoAgent, RectanglesLieWhollyInsideTheShownPhoto) {
  const std::string path = photos.file("turned.png");
  PhotoEditTest::WritePattern(path, 40, 30);
  SourceImage record(path);
  record.Orientation = 6;
  vqImageDescriptImp agent(record);
  ASSERT_TRUE(agent.IsOk());
  EXPECT_EQ(agent.GetSize(), wxSize(30, 40));
  const wxImage whole = agent.GetImage();
  ASSERT_EQ(whole.GetSize(), wxSize(30, 40));

  struct Case {
    wxRect r;
    bool given;
  };
  // The far edge decides: 21 + 10 = 31 passes the width 30, and 31 + 10 = 41 passes the height 40.
  // The full 30 x 40 rectangle touches both edges and is still given, while one of width 0 is
  // refused although it lies inside.
  const Case cases[] = {
      {wxRect(0, 0, 40, 30), false},  // the stored size
      {wxRect(0, 0, 30, 40), true},   {wxRect(5, 7, 10, 20), true},
      {wxRect(21, 0, 10, 40), false},  // one column beyond
      {wxRect(0, 31, 30, 10), false},  // one row beyond
      {wxRect(-1, 0, 5, 5), false},   {wxRect(0, 0, 0, 5), false},
  };
  for (const Case& c : cases) {
    const wxImage sub = agent.GetSubImage(c.r);
    const wxImage mask = agent.GetMaskSubImage(c.r);
    EXPECT_EQ(sub.IsOk(), c.given) << c.r.x << "," << c.r.y << " " << c.r.width << "x" << c.r.height;
    EXPECT_EQ(mask.IsOk(), c.given);
    // A refused rectangle yields invalid images, which have no size or pixels to compare.
    if (!c.given) continue;
    ASSERT_EQ(sub.GetSize(), c.r.GetSize());
    EXPECT_TRUE(AllTransparentBlack(mask)) << "no mask file: nothing masked";
    for (int y = 0; y < c.r.height; y += 3) {
      for (int x = 0; x < c.r.width; x += 3) {
        // For the rectangle (5, 7, 10, 20), part pixel (3, 6) must equal pixel (8, 13) of the
        // whole photo.
        ASSERT_EQ(PixelAt(sub, x, y), PixelAt(whole, c.r.x + x, c.r.y + y)) << x << "," << y;
      }
    }
  }
  // Code 6 shows stored pixel (x, y) at (y, 39 - x), as the photo import turns it.
  for (int y = 0; y < 40; y += 5) {
    for (int x = 0; x < 30; x += 5) {
      // Solves the mapping for the stored pixel: shown (5, 10) comes from stored (39 - 10, 5) =
      // (29, 5).
      ASSERT_EQ(PixelAt(whole, x, y), PhotoEditTest::PatternColour(39 - y, x)) << x << "," << y;
    }
  }
  EXPECT_TRUE(AllTransparentBlack(agent.GetMask()));
  EXPECT_EQ(agent.GetMask().GetSize(), wxSize(30, 40));
}

// A pasted part is scaled to its rectangle and lands there in shown pixels, through the pool's
// mask file, which the turned photo stores unturned.
TEST_F(PhotoAgent, PastedMaskReadsBackWhereItWasPut) {
  const std::string path = photos.file("turned.png");
  PhotoEditTest::WritePattern(path, 40, 30);
  SourceImage record(path);
  record.Orientation = 6;
  vqImageDescriptImp agent(record);
  // Two pixels stretched to 4 x 2 give two blocks of 2 x 2: white with alpha 126 in columns 3 and
  // 4, blue with alpha 200 in columns 5 and 6, both in rows 5 and 6.
  wxImage part(2, 1, false);
  part.SetRGB(0, 0, 255, 255, 255);
  part.SetRGB(1, 0, 0, 0, 255);
  // The image starts without alpha, so the channel has to exist before SetAlpha can write to it.
  part.InitAlpha();
  part.SetAlpha(0, 0, 126);
  part.SetAlpha(1, 0, 200);
  agent.PasteMask(part, wxRect(3, 5, 4, 2));
  // Asks the test's own record and not the agent, so the paste must be visible outside the agent.
  EXPECT_TRUE(record.HasMask());
  const wxImage mask = agent.GetMask();
  ASSERT_EQ(mask.GetSize(), wxSize(30, 40));
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 30; ++x) {
      const bool left = x >= 3 && x < 5 && y >= 5 && y < 7;
      const bool right = x >= 5 && x < 7 && y >= 5 && y < 7;
      // Exact values leave no room for smoothing: a blend of 126 and 200 where columns 4 and 5
      // meet would fail, and so would any alpha outside the rectangle.
      ASSERT_EQ(mask.GetAlpha(x, y), left ? 126 : right ? 200 : 0) << x << "," << y;
      if (left) {
        ASSERT_EQ(PixelAt(mask, x, y), *wxWHITE);
      } else if (right) {
        ASSERT_EQ(PixelAt(mask, x, y), wxColour(0, 0, 255));
      }
    }
  }
  // Straddles the seam between the blocks: column 4 is the last of the left one, column 5 the
  // first of the right one.
  const wxImage sub = agent.GetMaskSubImage(wxRect(4, 5, 2, 1));
  ASSERT_TRUE(sub.IsOk());
  EXPECT_EQ(sub.GetAlpha(0, 0), 126);
  EXPECT_EQ(sub.GetAlpha(1, 0), 200);
}

TEST_F(PhotoAgent, ACloneOutlivesItsSourceAndAnswersTheSame) {
  const std::string path = photos.file("plain.png");
  PhotoEditTest::WritePattern(path, 24, 16);
  std::unique_ptr<VQ::Widgets::vqImageAgent> clone;
  wxImage original;
  {
    // The record is a temporary that ends with this statement and the agent ends with the block,
    // so the clone must later answer without either.
    vqImageDescriptImp agent{SourceImage(path)};
    original = agent.GetSubImage(wxRect(2, 3, 8, 8));
    clone = agent.Clone();
  }
  ASSERT_TRUE(clone->IsOk());
  EXPECT_EQ(clone->GetSize(), wxSize(24, 16));
  const wxImage again = clone->GetSubImage(wxRect(2, 3, 8, 8));
  ASSERT_TRUE(again.IsOk());
  EXPECT_EQ(VQ::Test::DifferenceBox(original, again), wxRect());
  // Ties the result to the pattern too, since two equally wrong images would pass the comparison
  // above. Part pixel (0, 0) is photo pixel (2, 3).
  EXPECT_EQ(PixelAt(again, 0, 0), PhotoEditTest::PatternColour(2, 3));
  EXPECT_EQ(dynamic_cast<vqImageDescriptImp*>(clone.get())->record().FileName, path);
}

}  // namespace
