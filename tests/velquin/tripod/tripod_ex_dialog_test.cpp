// The tripod-removal dialog over a full-size cached face, for each channel width: previews,
// dispatch as the base dialog, the mask enlargement, a removal on its own thread with Reset,
// and a thread that cannot be created.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>

#include <limits>
#include <memory>

#include "tripod_fixtures.h"
#include "velquin/events/panel_events.h"
#include "velquin/tripod/photo_oper_ctrl.h"
#include "velquin/tripod/remove_tripod_ex_dlg.h"
#include "velquin/tripod/tripod_ids.h"
#include "vqwidgets/progress/progress_dialog.h"

namespace {

using VQ::Test::PumpPending;
using VQ::Test::PumpUntil;
namespace Ids = velquin::TripodIds;

// Ties a pixel type to the cached image and the dialog built over it, so each typed test can name
// both from its one type parameter.
template <class Pixel>
struct Face {
  typedef vigra::CachedFileImage<Pixel> Image;
  typedef velquin::RemoveTripodExDlg<Image> Dialog;
  // Held as a double, which represents even the 32-bit maximum 4294967295 exactly, so the tests
  // can scale channel values without integer overflow.
  static double Max() { return std::numeric_limits<typename Pixel::value_type>::max(); }
};

// Opens the table and a failing thread creation to the tests.
template <class T>
class ExProbe : public velquin::RemoveTripodExDlg<T> {
 public:
  using velquin::RemoveTripodExDlg<T>::RemoveTripodExDlg;
  // GetEventTable is virtual, so this gives the table of the most derived class that declares one.
  // The probe declares none, which leaves the result to the dialog under test.
  const wxEventTable* Table() const { return this->GetEventTable(); }
  static const wxEventTable* BaseTable() { return &velquin::RemoveTripodDlg::sm_eventTable; }
  bool failThread = false;

 protected:
  // Failure is reported before the base call, so no thread comes into being. The flag is read on
  // each call, which lets one test fail an attempt and then let the next succeed on the same
  // dialog.
  wxThreadError CreateJobThread(wxThread& thread) override {
    if (failThread) return wxTHREAD_NO_RESOURCE;
    return velquin::RemoveTripodExDlg<T>::CreateJobThread(thread);
  }
};

template <class Pixel>
class TripodExDialog : public VQ::Test::TripodTest {
 protected:
  typedef typename Face<Pixel>::Image Image;
  typedef ExProbe<Image> Dialog;
  using DialogPtr = VQ::Test::WindowPtr<Dialog>;

  DialogPtr Make(const Image& face) { return DialogPtr(new Dialog(this->frame(), face)); }
  // Tests that trace an outline need the window on screen and its pending events handled first;
  // tests that merely inspect state use Make and never show the dialog.
  DialogPtr Shown(const Image& face) {
    DialogPtr d = Make(face);
    EXPECT_TRUE(VQ::Test::ShowAndWait(d.get()));
    PumpPending();
    return d;
  }
  // Outlines the disc of a `size` face and presses Remove; waits for the run's end.
  bool RemoveDisc(Dialog& d, int size, double radius) {
    // The outline is given in view coordinates. They match face coordinates here because a
    // 160-pixel face is below the 1000-pixel preview limit and is not scaled.
    VQ::Test::TraceOutline(d.GetView(), VQ::Test::Octagon(size / 2.0, size / 2.0, radius));
    PumpPending();
    VQ::Test::Click(d.GetRemoveButton());
    // A missing progress dialog straight after the click means the run never started. Otherwise
    // its disappearance marks the end, and events must be pumped meanwhile because the work is
    // done on another thread.
    if (d.GetProgressDialog() == nullptr) return false;
    return PumpUntil([&] { return d.GetProgressDialog() == nullptr; }, 60000);
  }
};

// Channels of 8, 16 and 32 bits; every test below runs once for each.
typedef ::testing::Types<vigra::RGBValue<unsigned char>, vigra::RGBValue<unsigned short>,
                         vigra::RGBValue<unsigned int>>
    FacePixels;
TYPED_TEST_SUITE(TripodExDialog, FacePixels);

TYPED_TEST(TripodExDialog, PreviewsAreTheFaceScaledToAtMostAThousandEachWay) {
  typedef typename TestFixture::Image Image;
  // Each side is limited separately, so proportions may change: 2000 x 500 becomes 1000 x 500, not
  // 1000 x 250. The 800 x 800 face shows that small faces are not enlarged.
  const struct {
    int w, h, pw, ph;
  } cases[] = {{1500, 1500, 1000, 1000}, {2000, 500, 1000, 500}, {800, 800, 800, 800}};
  const double max = Face<TypeParam>::Max();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    typedef typename TypeParam::value_type C;
    // A flat colour survives any rescaling, so one preview pixel is enough to check the conversion
    // to 8 bits. For 16 bits v is 39321, and 39321 * 255 / 65535 gives 153, the same as for the
    // other widths.
    const C v = static_cast<C>(max * 0.6);
    Image face(c.w, c.h, TypeParam(v, v, v));
    auto d = this->Make(face);
    EXPECT_EQ(d->GetTitle(), "Remove Tripod");
    EXPECT_EQ(d->GetSize(), wxSize(910, 650));
    EXPECT_EQ(d->GetPreviewSize(), wxSize(c.pw, c.ph));
    EXPECT_EQ(d->GetView()->GetBitmap().GetSize(), wxSize(c.pw, c.ph));
    const wxImage current = d->GetCurrentImage();
    ASSERT_EQ(current.GetSize(), wxSize(c.pw, c.ph));
    EXPECT_EQ(d->GetUneditedImage().GetSize(), wxSize(c.pw, c.ph));
    EXPECT_EQ(current.GetRed(c.pw / 2, c.ph / 2), static_cast<int>(v * 255.0 / max));
    // The dialog is never shown here, so the initialisation that showing would trigger is run by
    // hand before the view's pixels are compared.
    d->InitDialog();
    EXPECT_EQ(VQ::Test::DifferenceBox(d->GetView()->GetBitmap().ConvertToImage(), current), wxRect());
    EXPECT_TRUE(VQ::Test::SameCached(d->WorkImage(), face));
    EXPECT_TRUE(VQ::Test::SameCached(d->OriginalImage(), face));
  }
}

TYPED_TEST(TripodExDialog, DispatchesExactlyAsTheBaseDialog) {
  typedef typename TestFixture::Image Image;
  auto d = this->Make(Image(64, 64, TypeParam(0, 0, 0)));
  // Compares addresses, not entries: a table declared in the derived dialog would fail even if it
  // listed the same handlers.
  EXPECT_EQ(d->Table(), TestFixture::Dialog::BaseTable()) << "no table of its own";
  EXPECT_EQ(d->GetId(), Ids::kDialog);
  // The slider itself is not moved; the new area size has to come from the position carried by the
  // event.
  wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, Ids::kResemblanceSlider, 64);
  scroll.SetEventObject(d->GetResemblanceSlider());
  d->GetResemblanceSlider()->GetEventHandler()->ProcessEvent(scroll);
  EXPECT_EQ(d->GetAreaSize(), 64);
  // ProcessEvent runs the handler before it returns, so the progress dialog can be checked at
  // once, with no outline, thread or pumping.
  vqShowTripodProgEvent start(vqEVT_SHOW_TRIPOD_PROG, 9);
  d->GetEventHandler()->ProcessEvent(start);
  EXPECT_NE(d->GetProgressDialog(), nullptr);
  vqShowTripodEndEvent end(vqEVT_SHOW_TRIPOD_END, 99);
  d->GetEventHandler()->ProcessEvent(end);
  EXPECT_EQ(d->GetProgressDialog(), nullptr);
  EXPECT_TRUE(VQ::Test::NoWindowDisabled());
}

TYPED_TEST(TripodExDialog, TheMaskIsThePreviewDrawingEnlargedByNearestPixel) {
  typedef typename TestFixture::Image Image;
  // A 1000 x 4 drawing on a 3000 x 12 face: column 999 white, column 0 grey.
  auto d = this->Make(Image(3000, 12, TypeParam(0, 0, 0)));
  // A new wxImage is black, so columns 1 to 998 stay unmarked. The enlargement factor is 3, and
  // the expected values follow x / 3 rounded to nearest: 2996 / 3 = 998.67 takes column 999, while
  // 2995 / 3 = 998.33 takes 998. Column 2999 would round to 1000 and must be held at 999, or it
  // would read past the row.
  wxImage drawing(1000, 4);
  for (int y = 0; y < 4; ++y) {
    drawing.SetRGB(999, y, 255, 255, 255);
    drawing.SetRGB(0, y, 128, 128, 128);
  }
  Image mask;
  d->BuildMask(drawing, mask);
  ASSERT_EQ(mask.width(), 3000);
  ASSERT_EQ(mask.height(), 12);
  const double max = Face<TypeParam>::Max();
  // Grey is scaled to the channel's range and rounded: 128 for 8 bits, 32896 for 16 and 2155905152
  // for 32.
  const double grey = std::trunc(128 * max / 255 + 0.5);
  for (int y : {0, 5, 11}) {
    EXPECT_EQ(mask.PixelRef(2999, y).red(), max) << "column 2999 takes 999";
    EXPECT_EQ(mask.PixelRef(2996, y).green(), max);
    EXPECT_EQ(mask.PixelRef(2995, y).blue(), 0);
    EXPECT_EQ(mask.PixelRef(1, y).red(), grey) << "column 1 takes 0";
    EXPECT_EQ(mask.PixelRef(2, y).red(), 0);
  }
}

TYPED_TEST(TripodExDialog, RemoveRepairsTheWorkingFaceOnItsThreadAndResetRestoresIt) {
  typedef typename TestFixture::Image Image;
  const double max = Face<TypeParam>::Max();
  // A disc of radius 20 covers about 1257 pixels, hence the check for more than 1000 dark ones.
  // The outline's radius of 34 leaves a margin of intact floor around it.
  const Image face = VQ::Test::DiscFace<TypeParam>(160, 20, max);
  auto d = this->Shown(face);
  ASSERT_GT(VQ::Test::DarkDiscPixels(d->WorkImage(), 20, max), 1000);
  const wxImage before = d->GetCurrentImage();
  ASSERT_TRUE(this->RemoveDisc(*d, 160, 34));
  EXPECT_EQ(VQ::Test::DarkDiscPixels(d->WorkImage(), 20, max), 0);
  // The run must leave the original alone, since Reset is expected to bring back exactly this
  // face.
  EXPECT_TRUE(VQ::Test::SameCached(d->OriginalImage(), face));
  EXPECT_NE(VQ::Test::DifferenceBox(d->GetCurrentImage(), before), wxRect());
  EXPECT_EQ(VQ::Test::DifferenceBox(d->GetView()->GetBitmap().ConvertToImage(),
                                    d->GetCurrentImage()),
            wxRect())
      << "the view shows the repaired face";
  EXPECT_TRUE(this->prompts().Of("message").empty());
  EXPECT_TRUE(VQ::Test::NoWindowDisabled());
  EXPECT_FALSE(d->GetView()->IsMarked());
  EXPECT_TRUE(d->GetResetButton()->IsEnabled());

  // Taken before Reset discards the repair, so that SetWorkImage can later put the repaired face
  // back and be seen to refresh the view as well.
  Image copy;
  d->CopyWorkImage(copy);
  EXPECT_TRUE(VQ::Test::SameCached(copy, d->WorkImage()));
  VQ::Test::Click(d->GetResetButton());
  EXPECT_TRUE(VQ::Test::SameCached(d->WorkImage(), face));
  EXPECT_EQ(VQ::Test::DifferenceBox(d->GetView()->GetBitmap().ConvertToImage(), before), wxRect());
  d->SetWorkImage(copy);
  EXPECT_TRUE(VQ::Test::SameCached(d->WorkImage(), copy));
  EXPECT_EQ(VQ::Test::DifferenceBox(d->GetView()->GetBitmap().ConvertToImage(),
                                    d->GetCurrentImage()),
            wxRect());
}

TYPED_TEST(TripodExDialog, AThreadThatCannotBeCreatedLeavesNothingOpenOrDisabled) {
  typedef typename TestFixture::Image Image;
  const double max = Face<TypeParam>::Max();
  const Image face = VQ::Test::DiscFace<TypeParam>(160, 20, max);
  auto d = this->Shown(face);
  d->failThread = true;
  // False because no progress dialog is open after the click, so the helper returns without
  // waiting.
  EXPECT_FALSE(this->RemoveDisc(*d, 160, 34));
  EXPECT_EQ(d->GetProgressDialog(), nullptr);
  EXPECT_TRUE(VQ::Test::NoWindowDisabled());
  ASSERT_EQ(this->prompts().Of("message").size(), 1u);
  EXPECT_NE(this->prompts().Of("message")[0].text.Find("thread"), wxNOT_FOUND);
  EXPECT_TRUE(VQ::Test::SameCached(d->WorkImage(), face));
  EXPECT_TRUE(d->GetView()->IsMarked()) << "the outline stays for the next attempt";
  EXPECT_FALSE(d->GetApplyButton()->IsEnabled()) << "nothing to apply";
  // The next attempt runs on the same outline.
  d->failThread = false;
  // Pressed directly, because RemoveDisc would trace a new outline and hide the loss of the kept
  // one.
  VQ::Test::Click(d->GetRemoveButton());
  ASSERT_NE(d->GetProgressDialog(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return d->GetProgressDialog() == nullptr; }, 60000));
  EXPECT_EQ(VQ::Test::DarkDiscPixels(d->WorkImage(), 20, max), 0);
  EXPECT_TRUE(d->GetApplyButton()->IsEnabled());
}

}  // namespace
