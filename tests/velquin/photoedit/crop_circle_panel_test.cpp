// The crop circle panel in the fake document's frame: the arrow pad's previews and commits,
// typed fields, "Apply Center To All", the "Crop" tab by lens type, Reset by the circle search
// on synthetic discs, the brushes and pages, and the language switch.
#include "velquin/photoedit/crop_circle_panel.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>

#include "support/locales.h"
#include "tests/velquin/photoedit/photo_fixtures.h"
#include "velquin/app/language_subject.h"
#include "velquin/app/velquin_app.h"
#include "velquin/photoedit/photo_edit_ids.h"
#include "vqwidgets/controls/custom_button.h"

namespace {

namespace Ids = velquin::CropCircleIds;
namespace W = VQ::Widgets;
using VQ::Test::ClientCentre;
using VQ::Test::Find;
using VQ::Test::PumpUntil;
using VQ::Test::SendMouse;

struct Sent {
  bool apply;
  int index, x, y, radius;
  bool commit;
  bool operator==(const Sent& o) const {
    return apply == o.apply && index == o.index && x == o.x && y == o.y && radius == o.radius &&
           commit == o.commit;
  }
};
std::ostream& operator<<(std::ostream& os, const Sent& s) {
  return os << "{" << (s.apply ? "all" : "one") << " #" << s.index << " (" << s.x << ", " << s.y
            << ") r" << s.radius << (s.commit ? " commit}" : " preview}");
}

class CirclePanel : public PhotoEditTest::PhotoPanelTest {
 protected:
  // Three photos shown 400 x 300, the second disabled: enabled photo 1 is the project's
  // third. The crop view shows enabled photo `current`.
  void AddThree(int lens_type, int current = 0) {
    for (const char* name : {"a.png", "b.png", "c.png"}) {
      PhotoEditTest::WritePattern(photos.file(name), 400, 300);
    }
    AddPhoto(photos.file("a.png"), 1, lens_type);
    AddPhoto(photos.file("b.png"), 1, lens_type, false);
    AddPhoto(photos.file("c.png"), 1, lens_type);
    view().crop_index = current;
  }
  CropCirclePanel* Open() {
    panel_ = Host<CropCirclePanel>();
    ActAsStitchView(panel_, nullptr);
    panel_->RefreshFromDocument();
    return panel_;
  }
  wxTextCtrl* Field(int id) { return Find<wxTextCtrl>(panel_, id); }
  W::wxCustomButton* Button(int id) { return Find<W::wxCustomButton>(panel_, id); }
  wxCheckBox* Apply() { return Find<wxCheckBox>(panel_, Ids::kApplyToAll); }
  wxNotebook* Book() { return Find<wxNotebook>(panel_, Ids::kNotebook); }
  void Type(int id, const wxString& text) { Field(id)->ChangeValue(text); }
  void Enter(int id) {
    wxCommandEvent enter(wxEVT_TEXT_ENTER, id);
    enter.SetEventObject(Field(id));
    Field(id)->GetEventHandler()->ProcessEvent(enter);
  }
  std::vector<Sent> Circles() {
    std::vector<Sent> out;
    for (const auto& c : doc().ChangesOf(vqEVT_MOD_CENTER_RADIUS)) {
      EXPECT_EQ(c.sender, panel_);
      const auto* e = c.As<vqModCenterRadiusEvent>();
      out.push_back({e->ApplyToAll, e->EnabledIndex, e->Center_X, e->Center_Y, e->Radius,
                     e->Changed});
    }
    return out;
  }
  std::vector<std::pair<int, int>> Brushes() {
    std::vector<std::pair<int, int>> out;
    for (const auto& e : view().EventsOf(vqEVT_CROP_PANEL_BRUSH_TYPE)) {
      EXPECT_EQ(e.sender, panel_);
      const auto* b = e.As<vqCropPanelBrushTypeEvent>();
      out.emplace_back(b->Size, b->Type);
    }
    return out;
  }
  // Holds the arrow down until it has sent `ticks` repeat clicks, then lets it go; the ticks
  // it sent. What was recorded before is forgotten.
  int Hold(int id, int ticks) {
    W::wxCustomButton* button = Button(id);
    doc().ClearRecords();
    int seen = 0;
    auto count = [&seen](wxCommandEvent& e) {
      if (e.GetExtraLong() != 0) ++seen;
      e.Skip();
    };
    button->Bind(vqEVT_CUSTOMBUTTON_CLICKED, count);
    SendMouse(button, wxEVT_LEFT_DOWN, ClientCentre(button), true);
    EXPECT_TRUE(PumpUntil([&] { return seen >= ticks; })) << "the button did not repeat";
    SendMouse(button, wxEVT_LEFT_UP, ClientCentre(button));
    button->Unbind(vqEVT_CUSTOMBUTTON_CLICKED, count);
    return seen;
  }

  CropCirclePanel* panel_ = nullptr;
};

TEST_F(CirclePanel, BuiltWithBothPagesApplyCheckedAndAHideBrushAnnounced) {
  panel_ = Host<CropCirclePanel>();
  ASSERT_EQ(Book()->GetPageCount(), 2u);
  EXPECT_EQ(Book()->GetPage(0), panel_->GetCropPage());
  EXPECT_EQ(Book()->GetSelection(), 0);
  EXPECT_EQ(Book()->GetPageText(0), "Crop");
  EXPECT_EQ(Book()->GetPageText(1), "Mask");
  for (int id : {Ids::kCenterX, Ids::kCenterY, Ids::kRadius}) EXPECT_EQ(Field(id)->GetValue(), "");
  EXPECT_TRUE(panel_->IsApplyToAll());
  EXPECT_TRUE(Button(Ids::kHideBrush)->GetValue());
  EXPECT_FALSE(Button(Ids::kShowBrush)->GetValue());
  EXPECT_EQ(Find<wxSpinCtrl>(panel_, Ids::kPencilSize)->GetValue(), 30);
  EXPECT_EQ(Brushes(), (std::vector<std::pair<int, int>>{{30, 1}}));
  EXPECT_TRUE(panel_->IsEnabled());
  for (int id = Ids::kCenterUp; id <= Ids::kIncreaseRadius; ++id) {
    EXPECT_TRUE(Button(id)->HasFlag(W::vqCB_PUSH | W::vqCB_AUTO_REPEAT)) << id;
    EXPECT_TRUE(Button(id)->GetBitmapDisabled().IsOk()) << id;
  }
}

TEST_F(CirclePanel, WithoutEnabledPhotosTheWholePanelIsDisabled) {
  AddThree(0);
  for (std::size_t i = 0; i < 3; ++i) doc().model.EnableImages({static_cast<int32_t>(i)}, false);
  Open();
  EXPECT_FALSE(panel_->IsEnabled());
  EXPECT_EQ(Book()->GetPageCount(), 2u) << "nothing else changes";
}

// Held at Y = 0, "Center Up" changes nothing and sends no preview; its release still commits.
TEST_F(CirclePanel, AnArrowAtItsBoundOnlyCommitsOnRelease) {
  AddThree(0);
  Open();
  Type(Ids::kCenterX, "200");
  Type(Ids::kCenterY, "0");
  Type(Ids::kRadius, "120");
  doc().ClearRecords();
  Hold(Ids::kCenterUp, 3);
  EXPECT_EQ(Circles(), (std::vector<Sent>{{true, 0, 200, 0, 120, true}}));
}

// Each repeat tick moves the value by one, shows it and previews it for the current photo;
// the release commits what the fields hold with the box's state.
TEST_F(CirclePanel, AHeldArrowPreviewsEveryStepAndCommitsOnRelease) {
  AddThree(0, 1);
  Open();
  VQ::Test::SetCheck(Apply(), false);
  Type(Ids::kCenterX, "200");
  Type(Ids::kCenterY, "140");
  Type(Ids::kRadius, "120");
  doc().ClearRecords();
  const int ticks = Hold(Ids::kCenterDown, 3);
  std::vector<Sent> want;
  for (int i = 1; i <= ticks; ++i) want.push_back({false, 1, 200, 140 + i, 120, false});
  want.push_back({false, 1, 200, 140 + ticks, 120, true});
  EXPECT_EQ(Circles(), want);
  // Enabled photo 1 is the third: only its centre moved, every radius is the new one.
  EXPECT_EQ(Stored(photos.file("c.png")).Info.Center_Y, 140 + ticks);
  EXPECT_EQ(Stored(photos.file("a.png")).Info.Center_Y, 0 + 120) << "clamped, not moved";
  for (const char* name : {"a.png", "b.png", "c.png"})
    EXPECT_EQ(Stored(photos.file(name)).Info.Radius, 120) << name;
  EXPECT_EQ(Field(Ids::kCenterY)->GetValue(), wxString::Format("%d", 140 + ticks));
}

TEST_F(CirclePanel, ArrowsStopAtThePhotosEdgesAndTheRadiusCap) {
  AddThree(1);
  Open();
  view().after_change = nullptr;  // the fields keep what the pad wrote (no clamped refresh)
  Type(Ids::kCenterX, "399");
  Type(Ids::kCenterY, "150");
  Type(Ids::kRadius, "400");
  // One step each up to the width (one past the last column) and the cap 401, then nothing.
  Hold(Ids::kCenterRight, 3);
  EXPECT_EQ(Circles(), (std::vector<Sent>{{false, 0, 400, 150, 400, false},
                                          {true, 0, 400, 150, 400, true}}));
  Hold(Ids::kIncreaseRadius, 3);
  EXPECT_EQ(Circles(), (std::vector<Sent>{{false, 0, 400, 150, 401, false},
                                          {true, 0, 400, 150, 401, true}}));
}

// Enter in a field commits all three fields; an empty one reads 0. With the box unchecked the
// centre goes to the current photo only; the radius always goes to every photo.
TEST_F(CirclePanel, EnterCommitsTheFieldsAndAnEmptyFieldIsZero) {
  AddThree(1);
  Open();
  VQ::Test::SetCheck(Apply(), false);
  doc().ClearRecords();
  Type(Ids::kCenterX, "190");
  Type(Ids::kCenterY, "160");
  Type(Ids::kRadius, "");
  Enter(Ids::kRadius);
  EXPECT_EQ(Circles(), (std::vector<Sent>{{false, 0, 190, 160, 0, true}}));
  EXPECT_EQ(Stored(photos.file("a.png")).Info.Center_X, 190);
  EXPECT_EQ(Stored(photos.file("c.png")).Info.Center_X, 0) << "another photo's centre stays";
  EXPECT_EQ(Stored(photos.file("c.png")).Info.Radius, 150) << "a drum's radius clamped up";
  EXPECT_EQ(Field(Ids::kRadius)->GetValue(), "150") << "the refresh shows the stored circle";
  VQ::Test::SetCheck(Apply(), true);  // commits at once, to every photo
  doc().ClearRecords();
  Type(Ids::kCenterX, "abc");
  Enter(Ids::kCenterX);
  EXPECT_EQ(Circles(), (std::vector<Sent>{{true, 0, 0, 160, 150, true}}));
  EXPECT_EQ(Stored(photos.file("c.png")).Info.Center_X, 0);
  EXPECT_EQ(Stored(photos.file("c.png")).Info.Center_Y, 160);
}

// A field typed into commits when it is left, once the focus change is over; an untouched
// one does not (its circle would replace the photos' circles for nothing).
TEST_F(CirclePanel, LeavingAnEditedFieldCommitsItOnceTheFocusChangeIsOver) {
  AddThree(1);
  Open();
  Type(Ids::kCenterX, "210");
  Type(Ids::kCenterY, "150");
  Type(Ids::kRadius, "170");
  doc().ClearRecords();
  auto leave = [&](int id) {
    wxFocusEvent lost(wxEVT_KILL_FOCUS, id);
    lost.SetEventObject(Field(id));
    Field(id)->GetEventHandler()->ProcessEvent(lost);
  };
  leave(Ids::kCenterY);
  Field(Ids::kCenterX)->MarkDirty();  // as typing does
  leave(Ids::kCenterX);
  EXPECT_TRUE(Circles().empty()) << "queued, not sent at once";
  ASSERT_TRUE(PumpUntil([&] { return !Circles().empty(); }));
  EXPECT_EQ(Circles(), (std::vector<Sent>{{true, 0, 210, 150, 170, true}}));
  EXPECT_FALSE(Field(Ids::kCenterX)->IsModified());
  leave(Ids::kCenterX);
  VQ::Test::PumpPending();
  EXPECT_EQ(Circles().size(), 1u) << "committed edits are not sent again";
}

TEST_F(CirclePanel, CheckingApplyCommitsAtOnceAndUncheckingSendsNothing) {
  AddThree(0);
  Open();
  Type(Ids::kCenterX, "200");
  Type(Ids::kCenterY, "150");
  Type(Ids::kRadius, "100");
  doc().ClearRecords();
  VQ::Test::SetCheck(Apply(), false);
  EXPECT_TRUE(Circles().empty());
  VQ::Test::SetCheck(Apply(), true);
  EXPECT_EQ(Circles(), (std::vector<Sent>{{true, 0, 200, 150, 100, true}}));
}

// The current photo decides the "Crop" tab: gone for other lens types, back first and
// unselected for fisheyes, with the photo's circle in the fields.
TEST_F(CirclePanel, TheCropTabFollowsTheCurrentPhotosLensType) {
  AddThree(0);
  doc().model.SetCenterRadius(0, 190, 140, 110);
  Open();
  ASSERT_TRUE(panel_->HasCropPage());
  EXPECT_EQ(Field(Ids::kCenterX)->GetValue(), "190");
  EXPECT_EQ(Field(Ids::kRadius)->GetValue(), "110");

  ImageInfo normal;
  normal.Type = 3;
  doc().model.SetImageInfo(normal);
  panel_->RefreshFromDocument();
  EXPECT_FALSE(panel_->HasCropPage());
  ASSERT_EQ(Book()->GetPageCount(), 1u);
  EXPECT_EQ(Book()->GetPage(0), panel_->GetMaskPage());
  EXPECT_FALSE(panel_->GetCropPage()->IsEnabled());
  EXPECT_EQ(Book()->GetSelection(), 0);

  ImageInfo drum;
  drum.Type = 1;
  drum.Center_X = 201;
  drum.Center_Y = 151;
  drum.Radius = 180;
  doc().model.SetImageInfo(drum);
  doc().ClearRecords();
  view().events.clear();
  panel_->RefreshFromDocument();
  ASSERT_EQ(Book()->GetPageCount(), 2u);
  EXPECT_EQ(Book()->GetPage(0), panel_->GetCropPage());
  EXPECT_EQ(Book()->GetPageText(0), "Crop");
  EXPECT_EQ(Book()->GetCurrentPage(), panel_->GetMaskPage()) << "inserted unselected";
  EXPECT_TRUE(panel_->GetCropPage()->IsEnabled());
  EXPECT_EQ(Field(Ids::kCenterX)->GetValue(), "201");
  EXPECT_EQ(Field(Ids::kCenterY)->GetValue(), "151");
  EXPECT_EQ(Field(Ids::kRadius)->GetValue(), "180");
  EXPECT_TRUE(doc().changes.empty()) << "a refresh sends nothing";
}

// With no current photo in the crop view, enabled photo 0 decides, and the fields keep their
// text.
TEST_F(CirclePanel, WithoutACurrentPhotoTheFirstEnabledPhotoDecidesTheTab) {
  AddThree(3);
  view().crop_index = -1;
  Open();
  EXPECT_FALSE(panel_->HasCropPage());
  ImageInfo circular;
  circular.Type = 0;
  circular.Radius = 100;
  doc().model.SetImageInfo(circular);
  Type(Ids::kRadius, "77");
  panel_->RefreshFromDocument();
  EXPECT_TRUE(panel_->HasCropPage());
  EXPECT_EQ(Field(Ids::kRadius)->GetValue(), "77");
}

TEST_F(CirclePanel, PagesSendTheirDragModes) {
  AddThree(0);
  Open();
  view().events.clear();
  Book()->SetSelection(1);
  Book()->SetSelection(0);
  std::vector<int> modes;
  for (const auto& e : view().EventsOf(vqEVT_CROP_PANEL_DRAG_MODE)) {
    EXPECT_EQ(e.sender, panel_);
    modes.push_back(e.As<vqCropPanelDragModeEvent>()->Mode);
  }
  EXPECT_EQ(modes, (std::vector<int>{1, 0}));
}

// The brushes are one radio group: a press releases the others and sends its type with the
// pencil size; a new size alone sends the brush that is down.
TEST_F(CirclePanel, BrushesSendTheirTypeWithThePencilSize) {
  AddThree(0);
  Open();
  view().events.clear();
  auto press = [&](int id) {
    SendMouse(Button(id), wxEVT_LEFT_DOWN, ClientCentre(Button(id)), true);
    SendMouse(Button(id), wxEVT_LEFT_UP, ClientCentre(Button(id)));
  };
  press(Ids::kShowBrush);
  EXPECT_FALSE(Button(Ids::kHideBrush)->GetValue());
  EXPECT_TRUE(Button(Ids::kShowBrush)->GetValue());
  auto* size = Find<wxSpinCtrl>(panel_, Ids::kPencilSize);
  size->SetValue(55);
  wxSpinEvent spun(wxEVT_SPINCTRL, Ids::kPencilSize);
  spun.SetEventObject(size);
  spun.SetPosition(55);
  size->GetEventHandler()->ProcessEvent(spun);
  press(Ids::kEraser);
  press(Ids::kHideBrush);
  EXPECT_EQ(Brushes(), (std::vector<std::pair<int, int>>{{30, 2}, {55, 2}, {55, 3}, {55, 1}}));
}

TEST_F(CirclePanel, MaskButtonsSendTheirCommands) {
  AddThree(0);
  Open();
  view().events.clear();
  for (int id : {Ids::kUnmask, Ids::kExportMask, Ids::kImportMask})
    VQ::Test::Click(Find<wxWindow>(panel_, id));
  std::vector<int> commands;
  for (const auto& e : view().EventsOf(vqEVT_CROP_PANEL_MASK))
    commands.push_back(e.As<vqCropPanelMaskEvent>()->Command);
  EXPECT_EQ(commands, (std::vector<int>{0, 1, 2}));
}

// Reset ticks the box and commits the circle found in the current photo to every photo.
struct DiscCase {
  const char* name;
  const char* file;
  int bits;
};
class ResetOnDisc : public CirclePanel, public ::testing::WithParamInterface<DiscCase> {};
TEST_P(ResetOnDisc, FindsTheCircleWithinTwoPixels) {
  const DiscCase& c = GetParam();
  const std::string path = photos.file(c.file);
  PhotoEditTest::WriteDisc(path, 400, 300, 210, 145, 100, c.bits);
  PhotoEditTest::WritePattern(photos.file("other.png"), 400, 300);
  AddPhoto(photos.file("other.png"), 1, 0);
  AddPhoto(path, 1, 0);
  view().crop_index = 1;
  Open();
  VQ::Test::SetCheck(Apply(), false);
  doc().ClearRecords();
  testing::internal::CaptureStdout();  // the search reports itself there
  VQ::Test::Click(Find<wxWindow>(panel_, Ids::kReset));
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(panel_->IsApplyToAll());
  const std::vector<Sent> sent = Circles();
  ASSERT_EQ(sent.size(), 1u) << said;
  EXPECT_TRUE(sent[0].apply && sent[0].commit);
  EXPECT_EQ(sent[0].index, 1);
  EXPECT_NEAR(sent[0].x, 210, 2) << said;
  EXPECT_NEAR(sent[0].y, 145, 2) << said;
  EXPECT_NEAR(sent[0].radius, 100, 2) << said;
  EXPECT_EQ(Stored(photos.file("other.png")).Info.Center_X, sent[0].x) << "every photo";
  EXPECT_TRUE(prompts().asked.empty());
}
INSTANTIATE_TEST_SUITE_P(All, ResetOnDisc,
                         ::testing::Values(DiscCase{"Png8", "disc.png", 8},
                                           DiscCase{"Tiff16", "disc.tif", 16}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CirclePanel, ResetWithoutAPhotoOrWithAMovedPhotoSendsNoCircle) {
  PhotoEditTest::WriteDisc(photos.file("disc.png"), 400, 300, 200, 150, 100, 8);
  AddPhoto(photos.file("disc.png"), 1, 0);
  view().crop_index = -1;
  Open();
  doc().ClearRecords();
  VQ::Test::Click(Find<wxWindow>(panel_, Ids::kReset));
  EXPECT_TRUE(Circles().empty());
  EXPECT_TRUE(prompts().asked.empty()) << "nothing to report";

  view().crop_index = 0;
  ASSERT_EQ(std::remove(photos.file("disc.png").c_str()), 0);
  VQ::Test::Click(Find<wxWindow>(panel_, Ids::kReset));
  EXPECT_TRUE(Circles().empty());
  const auto messages = prompts().Of("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.Contains("disc.png")) << messages[0].text;
  EXPECT_EQ(messages[0].caption, VelquinApp::GetAppTitle());
  EXPECT_EQ(messages[0].parent, nullptr);
}

TEST_F(CirclePanel, ALanguageSwitchRelabelsThePanel) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"fr_FR.UTF-8"});
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  const VQ::Test::UseLocales use(locales);
  VelquinApp::SetAppDir(VQ_APP_DIR);
  AddThree(3);
  Open();
  ASSERT_FALSE(panel_->HasCropPage());
  ASSERT_TRUE(VelquinApp::SelectLanguage(wxLANGUAGE_FRENCH_FRANCE));
  LanguageSubject::Instance()->Notify();
  ASSERT_EQ(Book()->GetPageCount(), 1u) << "the missing page stays out";
  EXPECT_EQ(Book()->GetPageText(0), "Masque");
  EXPECT_EQ(Find<wxWindow>(panel_, Ids::kUnmask)->GetLabel(), "Effacer le masque");
  EXPECT_EQ(Button(Ids::kEraser)->GetToolTipText(), "Gomme");
  EXPECT_EQ(Apply()->GetLabel(), wxString::FromUTF8("Appliquer le centre à toutes"));
  EXPECT_EQ(Button(Ids::kCenterUp)->GetToolTipText(), "Centre vers le haut");
  EXPECT_EQ(Find<wxWindow>(panel_, Ids::kReset)->GetLabel(), wxString::FromUTF8("Rétablir"));
  VelquinApp::ReleaseLanguage();
}

}  // namespace
