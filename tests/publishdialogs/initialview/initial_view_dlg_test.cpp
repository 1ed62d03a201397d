// The initial-view preview in a real window with its GL canvas (Mesa's software renderer): it
// opens beside a stand-in of the publish dialog with nine view fields, shows the initial view,
// follows each field, ignores what is not a number or out of range, and asks its owner to close
// it.
#include "publishdialogs/initialview/initial_parameters_dlg.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <array>
#include <cmath>
#include <vector>

#include "panoglview/minipanointeractivecanvas.h"
#include "publishdialogs/model/initial_view_rules.h"
#include "support/gui.h"
#include "support/panoramas.h"

namespace {

namespace PD = VQ::PublishDialogs;
using VQ::Test::PumpPending;
using VQ::Test::PumpUntil;

constexpr double kPi = 3.14159265358979323846;

// The publish dialog's part that the preview meets: nine view fields (ids 8023 to 8031) whose
// text events reach the preview first and then the owner, and the owner's preview button
// command (8041).
class InitialViewDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = VQ::Test::MakeTestFrame("Publish", wxSize(500, 300));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    owner_->SetSizer(sizer);
    for (int i = 0; i < 9; ++i) {
      fields_[i] = new wxTextCtrl(owner_, PD::kPanMinField + i, "0");
      sizer->Add(fields_[i]);
    }
    owner_->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) { owner_texts_.push_back(e.GetId()); });
    owner_->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
      if (e.GetId() == InitialParametersDlg::kPreviewToggleId) toggles_.push_back(e.GetInt());
    });
    ASSERT_TRUE(VQ::Test::ShowAndWait(owner_));
  }
  void TearDown() override {
    if (preview_) {
      for (wxTextCtrl* field : fields_) {
        field->Unbind(wxEVT_TEXT, &InitialParametersDlg::OnViewValueText, preview_);
      }
      preview_->Hide();
      VQ::Test::DestroyTestWindow(preview_);
    }
    VQ::Test::DestroyTestWindow(owner_);
    PumpPending();
  }
  // Opened as the publish dialog opens it, showing `image` at pan 0, tilt 0 and fov 75.
  InitialParametersDlg* Open(const wxImage& image, int kind, double hfov = 360.0) {
    preview_ = new InitialParametersDlg;
    preview_->SetViewerSize(kViewer);
    EXPECT_TRUE(preview_->Create(owner_, "Set Viewer Parameters"));
    EXPECT_TRUE(VQ::Test::ShowAndWait(preview_));
    auto* canvas = preview_->GetCanvas();
    EXPECT_TRUE(PumpUntil([&] { return canvas->GetClientSize() == kViewer && canvas->MakeCurrent(); }));
    const std::array<double, 9> values = {-180, 0, 180, -90, 0, 90, 30, 75, 120};
    preview_->SetPanorama(image, kind, wxRect(image.GetSize()), hfov, values);
    for (wxTextCtrl* field : fields_) {
      field->Bind(wxEVT_TEXT, &InitialParametersDlg::OnViewValueText, preview_);
    }
    EXPECT_TRUE(PumpUntil([&] { return canvas->TexturesReady(); }));
    return preview_;
  }
  void Type(int field, const wxString& text) {
    fields_[field - PD::kPanMinField]->SetValue(text);
    PumpPending();
  }
  struct View {
    double yaw, pitch, fov;
  };
  View Now() const {
    View v{};
    preview_->GetView(v.yaw, v.pitch, v.fov);
    return v;
  }

  const wxSize kViewer{320, 240};
  wxFrame* owner_ = nullptr;
  std::array<wxTextCtrl*, 9> fields_{};
  InitialParametersDlg* preview_ = nullptr;
  std::vector<int> owner_texts_;
  std::vector<int> toggles_;
};

TEST_F(InitialViewDialog, OpensAtTheInitialViewAndFollowsTheFields) {
  InitialParametersDlg* p = Open(VQ::Test::SpherePanorama(512, 256), 2);
  EXPECT_EQ(p->GetName(), "dialog");
  EXPECT_EQ(p->GetTitle(), "Set Viewer Parameters");
  EXPECT_TRUE(p->HasFlag(wxSTAY_ON_TOP));
  EXPECT_EQ(p->GetCanvas()->GetClientSize(), kViewer);
  EXPECT_NEAR(Now().yaw, 0, 1e-9);
  EXPECT_NEAR(Now().pitch, 0, 1e-9);
  EXPECT_NEAR(Now().fov, 75, 1e-9);

  const double half = std::atan(std::tan(75.0 / 2 * kPi / 180) * 320 / 240) * 180 / kPi;
  Type(PD::kPanMinField, "-60");
  EXPECT_NEAR(Now().yaw, -60 + half, 1e-9) << "the left edge on the limit";
  Type(PD::kTiltMaxField, "45");
  EXPECT_NEAR(Now().pitch, 75.0 / 2 - 45, 1e-9) << "the upper edge on the limit";
  Type(PD::kFovIniField, "60");
  EXPECT_NEAR(Now().fov, 60, 1e-9);
  Type(PD::kPanIniField, "30");
  EXPECT_NEAR(Now().yaw, 30, 1e-9);
  // The events went on to the publish dialog.
  EXPECT_GE(owner_texts_.size(), 4u);

  const View before = Now();
  for (const char* text : {"", "-", "abc"}) {
    Type(PD::kPanIniField, text);
    EXPECT_EQ(Now().yaw, before.yaw) << "'" << text << "' leaves the view";
  }
  Type(PD::kTiltIniField, "95");
  EXPECT_EQ(Now().pitch, before.pitch) << "beyond the pole: the view stays";
  Type(PD::kFovIniField, "200");
  EXPECT_EQ(Now().fov, before.fov);
  Type(PD::kTiltIniField, "-20");
  EXPECT_NEAR(Now().pitch, 20, 1e-9);
}

TEST_F(InitialViewDialog, ACylinderIsKeptWithinItsLimits) {
  InitialParametersDlg* p = Open(VQ::Test::CylinderPanorama(1024, 256, 300), 1, 300);
  EXPECT_EQ(p->GetPanoType(), 1);
  EXPECT_TRUE(p->GetCanvas()->LimitsEnabled());
  // Pan 0 of a 300-degree cylinder is the preview's yaw -(360 - 300) / 2.
  EXPECT_NEAR(Now().yaw, -30, 1e-6);
  Type(PD::kPanIniField, "40");
  EXPECT_NEAR(Now().yaw, 10, 1e-6);
  // The view's right edge would leave the panorama: the preview keeps its view.
  Type(PD::kPanIniField, "170");
  EXPECT_NEAR(Now().yaw, 10, 1e-6);
}

TEST_F(InitialViewDialog, ClosingAsksTheOwnerAndLeavesTheWindowOpen) {
  InitialParametersDlg* p = Open(VQ::Test::SpherePanorama(512, 256), 2);
  p->Close();
  EXPECT_TRUE(toggles_.empty()) << "posted, not sent";
  ASSERT_TRUE(PumpUntil([&] { return !toggles_.empty(); }));
  EXPECT_EQ(toggles_, (std::vector<int>{-1}));
  EXPECT_TRUE(p->IsShown());
}

TEST(InitialViewPicture, ACylinderTakesItsContentAndASphereIsHalved) {
  wxImage cylinder(400, 100);
  cylinder.SetRGB(wxRect(0, 0, 400, 100), 0, 0, 0);
  cylinder.SetRGB(wxRect(50, 10, 300, 80), 200, 100, 50);
  const wxImage part = InitialParametersDlg::PreparePreviewImage(cylinder, 1, {50, 10, 300, 80});
  ASSERT_TRUE(part.IsOk());
  EXPECT_EQ(part.GetSize(), wxSize(300, 80));
  EXPECT_EQ(VQ::Test::PixelAt(part, 0, 0), wxColour(200, 100, 50));
  EXPECT_FALSE(InitialParametersDlg::PreparePreviewImage(cylinder, 1, {350, 0, 100, 100}).IsOk());
  EXPECT_FALSE(InitialParametersDlg::PreparePreviewImage(wxImage(), 2, {}).IsOk());
  const wxImage sphere =
      InitialParametersDlg::PreparePreviewImage(wxImage(4002, 2001), 2, {0, 0, 4002, 2001});
  EXPECT_EQ(sphere.GetSize(), wxSize(4000, 2000));
}

}  // namespace
