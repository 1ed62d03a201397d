// Tripod removal end to end, as a panorama project does it: the floor face of a raw 6F x F
// cube strip read by rectangle, the dialog shown modally over it, the tripod's disc removed,
// a second repair, a cancelled run, Reset, another removal, "&Apply", and the face written back
// into the strip, which changes no byte outside the floor face.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/spinctrl.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "scubicsphere/raw_cache.h"
#include "support/locales.h"
#include "support/temp_dir.h"
#include "tripod_fixtures.h"
#include "velquin/tripod/photo_oper_ctrl.h"
#include "velquin/tripod/remove_tripod_ex_dlg.h"
#include "vqwidgets/progress/progress_dialog.h"

namespace {

using VQ::Test::PumpPending;
using VQ::Test::PumpUntil;

template <class Pixel>
struct Raw;
template <>
struct Raw<VQ::SCubicSphere::RGB8> {
  typedef vigra::CachedFileImage<VQ::SCubicSphere::RGB8> Image;
  static void Read(const wxString& p, int w, int h, const wxRect& r, Image& i) {
    ReadRawRoiRGB8(p, w, h, r, i);
  }
  static void Write(const Image& i, const wxString& p, int w, int h, const wxPoint& at) {
    WriteRawRoiRGB8(i, p, w, h, at);
  }
};
template <>
struct Raw<VQ::SCubicSphere::RGB32> {
  typedef vigra::CachedFileImage<VQ::SCubicSphere::RGB32> Image;
  static void Read(const wxString& p, int w, int h, const wxRect& r, Image& i) {
    ReadRawRoiRGB32(p, w, h, r, i);
  }
  static void Write(const Image& i, const wxString& p, int w, int h, const wxPoint& at) {
    WriteRawRoiRGB32(i, p, w, h, at);
  }
};

constexpr int kFace = 512;
constexpr int kDisc = 20;

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <class Pixel>
class TripodEndToEnd : public VQ::Test::TripodTest {
 protected:
  typedef typename Pixel::value_type Channel;
  typedef vigra::CachedFileImage<Pixel> Image;
  typedef velquin::RemoveTripodExDlg<Image> Dialog;

  static double Max() { return std::numeric_limits<Channel>::max(); }

  // The strip: faces 0 to 4 of their own pattern, face 5 (the floor) the disc face.
  void WriteStrip(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (int y = 0; y < kFace; ++y)
      for (int x = 0; x < 6 * kFace; ++x) {
        const int face = x / kFace, fx = x % kFace;
        for (int c = 0; c < 3; ++c) {
          const double v8 = face == 5 ? VQ::Test::FaceValue(fx, y, kFace, kDisc)
                                      : (fx * 7 + y * 3 + face * 40 + c * 20) % 256;
          const Channel v = static_cast<Channel>(v8 / 255.0 * Max() + 0.5);
          for (std::size_t b = 0; b < sizeof(Channel); ++b)
            out.put(static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * b)) & 0xff));
        }
      }
  }

  // Outlines and removes; false when the run did not start or end.
  bool RemoveAt(Dialog& d, double cx, double cy, double radius) {
    VQ::Test::TraceOutline(d.GetView(), VQ::Test::Octagon(cx, cy, radius));
    PumpPending();
    VQ::Test::Click(d.GetRemoveButton());
    if (d.GetProgressDialog() == nullptr) return false;
    return PumpUntil([&] { return d.GetProgressDialog() == nullptr; }, 120000);
  }

  // Everything the user does in the dialog; the dialog ends with "&Apply" when all went well.
  void Session(Dialog& d, const Image& face) {
    const double max = Max();
    ASSERT_TRUE(RemoveAt(d, kFace / 2.0, kFace / 2.0, 30));
    EXPECT_EQ(VQ::Test::DarkDiscPixels(d.WorkImage(), kDisc, max), 0);
    EXPECT_TRUE(this->prompts().Of("message").empty());
    const Image first = d.WorkImage();

    // A second repair starts from the first one.
    ASSERT_TRUE(RemoveAt(d, 60, 60, 30));
    const Image second = d.WorkImage();
    EXPECT_FALSE(VQ::Test::SameCached(second, first));
    for (int y = 0; y < kFace; ++y)
      for (int x = 0; x < kFace; ++x) {
        if (x >= 20 && x < 100 && y >= 20 && y < 100) continue;
        const Pixel a = first.PixelRef(x, y);
        ASSERT_TRUE(a == second.PixelRef(x, y)) << "outside the second outline " << x << "," << y;
      }

    // Cancelled at once: a large outline with the widest search keeps the run going long
    // enough for the first percent to bring the cancel.
    d.GetResemblanceSpin()->SetValue(100);
    VQ::Test::TraceOutline(d.GetView(), VQ::Test::Octagon(kFace / 2.0, kFace / 2.0, 150));
    PumpPending();
    VQ::Test::Click(d.GetRemoveButton());
    VQ::Widgets::vqProgressDialog* progress = d.GetProgressDialog();
    ASSERT_NE(progress, nullptr);
    VQ::Test::Click(progress->FindWindow(wxID_CANCEL));
    ASSERT_TRUE(PumpUntil([&] { return d.GetProgressDialog() == nullptr; }, 120000));
    EXPECT_TRUE(VQ::Test::SameCached(d.WorkImage(), second)) << "a cancelled run changes nothing";
    EXPECT_EQ(VQ::Test::MessageTexts(this->prompts()),
              std::vector<std::string>{"Suppression du trépied annulée !"});
    EXPECT_TRUE(VQ::Test::NoWindowDisabled());
    EXPECT_TRUE(d.GetView()->IsMarked()) << "the outline stays for another try";
    EXPECT_TRUE(d.GetApplyButton()->IsEnabled()) << "the two repairs before still apply";

    VQ::Test::Click(d.GetResetButton());
    EXPECT_TRUE(VQ::Test::SameCached(d.WorkImage(), face)) << "Reset after two runs";
    EXPECT_EQ(d.GetAreaSize(), 35);
    EXPECT_TRUE(d.GetView()->Outline().Vertices().empty());
    EXPECT_FALSE(d.GetApplyButton()->IsEnabled());

    ASSERT_TRUE(RemoveAt(d, kFace / 2.0, kFace / 2.0, 30));
    EXPECT_EQ(VQ::Test::DarkDiscPixels(d.WorkImage(), kDisc, max), 0);
    ASSERT_TRUE(d.GetApplyButton()->IsEnabled());
    VQ::Test::Click(d.GetApplyButton());
  }
};

typedef ::testing::Types<VQ::SCubicSphere::RGB8, VQ::SCubicSphere::RGB32> StripPixels;
TYPED_TEST_SUITE(TripodEndToEnd, StripPixels);

TYPED_TEST(TripodEndToEnd, TheFloorFaceIsRepairedAndWrittenBackAlone) {
  typedef typename TestFixture::Image Image;
  typedef typename TestFixture::Dialog Dialog;
  VQ::Test::UseCatalogue french(VQ_APP_DIR "/Languages", "fr_FR");
  ASSERT_TRUE(french.ok());
  VQ::Test::TempDir dir;
  const std::string path = dir.file("pano.raw");
  this->WriteStrip(path);
  const std::vector<char> before = FileBytes(path);
  const std::size_t pixelBytes = 3 * sizeof(typename TestFixture::Channel);
  ASSERT_EQ(before.size(), std::size_t(6 * kFace) * kFace * pixelBytes);

  Image face;
  Raw<TypeParam>::Read(wxString::FromUTF8(path), 6 * kFace, kFace,
                       wxRect(5 * kFace, 0, kFace, kFace), face);
  ASSERT_GT(VQ::Test::DarkDiscPixels(face, kDisc, TestFixture::Max()), 1000);
  Dialog dlg(this->frame(), face);
  EXPECT_EQ(dlg.GetTitle(), wxString::FromUTF8("Supprimer le trépied"));
  VQ::Test::WhenModal<Dialog> steps(
      [&](Dialog& d) {
        this->Session(d, face);
        if (d.IsModal()) d.EndModal(wxID_CANCEL);
      },
      240000);
  ASSERT_EQ(dlg.ShowModal(), wxID_OK);
  ASSERT_TRUE(steps.done());

  // The document's side of "&Apply".
  dlg.CopyWorkImage(face);
  Raw<TypeParam>::Write(face, wxString::FromUTF8(path), 6 * kFace, kFace, wxPoint(5 * kFace, 0));
  const std::vector<char> after = FileBytes(path);
  ASSERT_EQ(after.size(), before.size());
  long changedInFace = 0, changedElsewhere = 0;
  const std::size_t row = std::size_t(6 * kFace) * pixelBytes;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    const std::size_t x = (i % row) / pixelBytes;
    if (x >= std::size_t(5 * kFace)) {
      ++changedInFace;
    } else {
      ++changedElsewhere;
    }
  }
  EXPECT_EQ(changedElsewhere, 0);
  EXPECT_GT(changedInFace, 0);
  Image back;
  Raw<TypeParam>::Read(wxString::FromUTF8(path), 6 * kFace, kFace,
                       wxRect(5 * kFace, 0, kFace, kFace), back);
  EXPECT_EQ(VQ::Test::DarkDiscPixels(back, kDisc, TestFixture::Max()), 0);
}

}  // namespace
