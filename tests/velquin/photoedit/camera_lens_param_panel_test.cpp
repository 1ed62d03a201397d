// The camera lens panel in the fake document's frame: the lens type's default fields of view
// and circle search (on synthetic discs, 8 and 16 bits; none for 32-bit photos), the typed
// field of view, a refused value put back, Recalculate, a photo that cannot be read, and the
// language switch.
#include "velquin/photoedit/camera_lens_param_panel.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>

#include "support/locales.h"
#include "tests/velquin/photoedit/photo_fixtures.h"
#include "velquin/app/language_subject.h"
#include "velquin/app/velquin_app.h"
#include "velquin/photoedit/photo_edit_ids.h"

namespace {

namespace Ids = velquin::LensIds;
using VQ::Test::Find;

// Fixture that puts photos into the fake document's model, hosts the panel and answers its events
// through the view's hook. Photos have to be added before Open(), whose refresh fills the controls
// from the document. Choice() and Box() look inside panel_, so they work only after Open().
class LensPanel : public PhotoEditTest::PhotoPanelTest {
 protected:
  // A photo whose record says it is stored w x h (the file itself is small: the fields of
  // view of these types need no pixels).
  void AddSized(int width, int height, int orientation, int lens_type) {
    // The counter gives each photo its own path, so a test can add two photos that are separate
    // records.
    const std::string path = photos.file("p" + std::to_string(count_++) + ".png");
    PhotoEditTest::WritePattern(path, 8, 8);
    SourceImage s(path);
    s.Rect = ImageRect{0, 0, width, height};
    s.Orientation = orientation;
    s.Info.Type = lens_type;
    doc().model.AppendImage(s);
  }
  CameraLensParamPanel* Open() {
    panel_ = Host<CameraLensParamPanel>();
    // As the stitch view answers this panel's changes.
    view().after_change = [this](wxEvent& event) {
      // The hook also gets events from other senders, and those must not refresh the panel.
      if (event.GetEventObject() != panel_) return;
      // An accepted value causes no refresh, so the text being typed is not rewritten. A refused
      // one is overwritten with the stored value.
      if (auto* h = dynamic_cast<vqSetImageHFovEvent*>(&event)) {
        if (!h->Accepted) panel_->RefreshFromDocument();
      } else if (event.GetEventType() == vqEVT_SET_IMAGE_INFO) {
        // A new lens type brings new fields of view, and this refresh is what puts them into the
        // box.
        panel_->RefreshFromDocument();
      }
    };
    panel_->RefreshFromDocument();
    return panel_;
  }
  wxChoice* Choice() { return Find<wxChoice>(panel_, Ids::kLensType); }
  wxTextCtrl* Box() { return Find<wxTextCtrl>(panel_, Ids::kHFov); }
  std::vector<ImageInfo> InfosSent() {
    std::vector<ImageInfo> out;
    for (const auto& c : doc().ChangesOf(vqEVT_SET_IMAGE_INFO)) {
      EXPECT_EQ(c.sender, panel_);
      out.push_back(c.As<vqSetImageInfoEvent>()->Info);
    }
    return out;
  }
  // Reads either field of view event through their shared base vqFovEvent, in the order sent. The
  // cast is not checked, so type must be one of those two event types.
  std::vector<double> FovsSent(wxEventType type) {
    std::vector<double> out;
    for (const auto& c : doc().ChangesOf(type)) {
      EXPECT_EQ(c.sender, panel_);
      out.push_back(dynamic_cast<const vqFovEvent*>(c.event.get())->Degrees);
    }
    return out;
  }

  CameraLensParamPanel* panel_ = nullptr;
  int count_ = 0;
};

// Sizes are as stored, before the orientation is applied. The item is both the row in the choice
// and the lens type expected in the record.
struct FovCase {
  const char* name;
  int width, height, orientation, item;
  double hfov, vfov;
};
// The longer shown side gets the larger angle: 132 * 4000 / 6000 = 88 and 75 * 2000 / 3000 = 50.
// Orientation 6 is a quarter turn, so a stored 6000 x 4000 photo is shown upright and its two
// angles swap.
const FovCase kFovs[] = {
    {"FullFrameLandscape", 6000, 4000, 1, 2, 132, 88},
    {"FullFrameTurned", 6000, 4000, 6, 2, 88, 132},
    {"FullFramePortrait", 4000, 6000, 1, 2, 88, 132},
    {"NormalLandscape", 3000, 2000, 1, 3, 75, 50},
};
class LensDefaults : public LensPanel, public ::testing::WithParamInterface<FovCase> {};
TEST_P(LensDefaults, SetTheTypesFieldsOfViewOnEveryPhoto) {
  const FovCase& c = GetParam();
  // Type 0 is in none of the cases, so selecting the item is a real change.
  AddSized(c.width, c.height, c.orientation, 0);
  AddSized(c.width, c.height, c.orientation, 0);
  Open();
  VQ::Test::SelectItem(Choice(), c.item);
  const std::vector<ImageInfo> sent = InfosSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Type, c.item);
  EXPECT_DOUBLE_EQ(sent[0].HFov, c.hfov);
  EXPECT_DOUBLE_EQ(sent[0].VFov, c.vfov);
  EXPECT_EQ(sent[0].Center_X, 0);
  EXPECT_EQ(sent[0].Radius, 0);
  // One event went out for two photos, so the second photo shows that it was applied to both.
  for (std::size_t i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(doc().model.GetImageAt(i).Info.VFov, c.vfov);
  EXPECT_EQ(Box()->GetValue(), wxString::Format("%.0f", c.hfov)) << "refreshed by the view";
  EXPECT_EQ(Choice()->GetSelection(), c.item);
}
INSTANTIATE_TEST_SUITE_P(All, LensDefaults, ::testing::ValuesIn(kFovs),
                         [](const auto& i) { return std::string(i.param.name); });

// The fisheye types find the circle in the photo at its own depth.
struct SearchCase {
  const char* name;
  const char* file;
  int bits, item;
  double hfov, vfov;
};
class FisheyeChoice : public LensPanel, public ::testing::WithParamInterface<SearchCase> {};
TEST_P(FisheyeChoice, SearchesTheImageCircle) {
  const SearchCase& c = GetParam();
  const std::string path = photos.file(c.file);
  // The disc spans y from -20 to 320 in a picture 300 high, so it is cut at top and bottom as a
  // drum's circle is. Its centre x of 190 and radius of 170 lie well outside the tolerance of 3
  // around the fallback's 200 and 198.
  PhotoEditTest::WriteDisc(path, 400, 300, 190, 150, 170, c.bits);
  AddPhoto(path, 1, 3);
  Open();
  testing::internal::CaptureStdout();  // the search reports itself there
  VQ::Test::SelectItem(Choice(), c.item);
  const std::string said = testing::internal::GetCapturedStdout();
  const std::vector<ImageInfo> sent = InfosSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Type, c.item);
  EXPECT_DOUBLE_EQ(sent[0].HFov, c.hfov);
  EXPECT_DOUBLE_EQ(sent[0].VFov, c.vfov);
  // Not the fallback circle (the picture's centre, 0.99 of half its width).
  EXPECT_NEAR(sent[0].Center_X, 190, 3) << said;
  EXPECT_NEAR(sent[0].Center_Y, 150, 3) << said;
  EXPECT_NEAR(sent[0].Radius, 170, 3) << said;
  EXPECT_TRUE(prompts().asked.empty());
}
// All cases use the same disc, so the circle found must not depend on the sample depth or on which
// fisheye type is chosen.
INSTANTIATE_TEST_SUITE_P(
    All, FisheyeChoice,
    ::testing::Values(SearchCase{"DrumPng8", "drum.png", 8, 1, 180, 110},
                      SearchCase{"DrumTiff16", "drum.tif", 16, 1, 180, 110},
                      SearchCase{"CircularTiff16", "circ.tif", 16, 0, 180, 180}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(LensPanel, APhotoOf32BitSamplesGetsNoCircle) {
  const std::string path = photos.file("deep.tif");
  PhotoEditTest::Write32BitTiff(path, 40, 30);
  const SourceImage s = AddPhoto(path, 1, 3);
  // Without this check the test could pass on a photo that was read at another depth.
  ASSERT_EQ(s.BitDepth, 32);
  Open();
  VQ::Test::SelectItem(Choice(), 0);
  const std::vector<ImageInfo> sent = InfosSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Type, 0);
  EXPECT_EQ(sent[0].Center_X, 0);
  EXPECT_EQ(sent[0].Center_Y, 0);
  EXPECT_EQ(sent[0].Radius, 0);
  EXPECT_TRUE(prompts().asked.empty());
}

// A photo moved away since it was added: a message with the reader's words, the stored lens
// type stays and is shown again, and nothing is sent.
TEST_F(LensPanel, APhotoThatCannotBeReadKeepsTheLensType) {
  const std::string path = photos.file("moved.png");
  PhotoEditTest::WriteDisc(path, 400, 300, 200, 150, 170, 8);
  AddPhoto(path, 1, 3);
  Open();
  ASSERT_EQ(Choice()->GetSelection(), 3);
  // Removed only after Open(), so the record is in the document and the search started by the
  // selection is what fails to read.
  ASSERT_EQ(std::remove(path.c_str()), 0);
  VQ::Test::SelectItem(Choice(), 1);
  EXPECT_TRUE(InfosSent().empty());
  EXPECT_EQ(Choice()->GetSelection(), 3);
  EXPECT_EQ(doc().model.GetImageAt(0).Info.Type, 3);
  const auto messages = prompts().Of("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.Contains("moved.png")) << messages[0].text;
  EXPECT_EQ(messages[0].caption, VelquinApp::GetAppTitle());
}

// Every keystroke sends the number typed so far as HFov and its VFov: a drum's longer side is
// its circle's diameter, a circular fisheye's VFov is the same value.
TEST_F(LensPanel, TypingSendsBothFieldsOfViewPerKeystroke) {
  AddSized(6000, 4000, 1, 1);
  ImageInfo drum;
  drum.Type = 1;
  drum.HFov = 180;
  drum.VFov = 110;
  // The diameter is 5800, not the stored width of 6000, so the expected values show which one is
  // used: 90 typed gives 90 * 4000 / 5800, about 62.07.
  drum.Radius = 2900;
  doc().model.SetImageInfo(drum);
  Open();
  ASSERT_EQ(Choice()->GetSelection(), 1);
  ASSERT_EQ(Box()->GetValue(), "180");
  doc().ClearRecords();
  // SetValue() sends a text event as typing does; ChangeValue() would send none.
  Box()->SetValue("9");
  Box()->SetValue("90");
  EXPECT_EQ(FovsSent(vqEVT_SET_IMAGE_H_FOV), (std::vector<double>{9, 90}));
  EXPECT_EQ(FovsSent(vqEVT_SET_IMAGE_V_FOV),
            (std::vector<double>{9.0 * 4000 / 5800, 90.0 * 4000 / 5800}));
  EXPECT_EQ(Box()->GetValue(), "90") << "an accepted value stays as typed";

  // SetSelection() sends no event, so the document still holds a drum. The equal angles below show
  // that the panel goes by the type selected in the control.
  Choice()->SetSelection(0);
  doc().ClearRecords();
  Box()->SetValue("120");
  EXPECT_EQ(FovsSent(vqEVT_SET_IMAGE_H_FOV), (std::vector<double>{120}));
  EXPECT_EQ(FovsSent(vqEVT_SET_IMAGE_V_FOV), (std::vector<double>{120}));
}

TEST_F(LensPanel, AClearedBoxSendsZeroWhichIsRefusedAndPutBack) {
  AddSized(6000, 4000, 1, 3);
  doc().model.SetImageHFov(100);
  Open();
  ASSERT_EQ(Box()->GetValue(), "100");
  doc().ClearRecords();
  Box()->SetValue("");
  // Exactly one value also means that putting "100" back into the box did not send a second
  // change.
  EXPECT_EQ(FovsSent(vqEVT_SET_IMAGE_H_FOV), (std::vector<double>{0}));
  EXPECT_EQ(doc().ChangesOf(vqEVT_SET_IMAGE_V_FOV).size(), 1u) << "sent although refused";
  EXPECT_EQ(Box()->GetValue(), "100");
  EXPECT_DOUBLE_EQ(doc().model.GetImageAt(0).Info.HFov, 100);
}

TEST_F(LensPanel, RecalculateAsksTheDocument) {
  AddSized(6000, 4000, 1, 3);
  Open();
  VQ::Test::Click(Find<wxButton>(panel_, Ids::kRecalculate));
  EXPECT_EQ(doc().QueryCount(vqEVT_CAL_IMAGE_INFO), 1u);
}

TEST_F(LensPanel, WithoutEnabledPhotosThePanelIsDisabledAndEmpty) {
  AddSized(6000, 4000, 1, 2);
  // The photo stays in the document, so this covers a project whose photos are all disabled, not
  // an empty one.
  doc().model.EnableImages({0}, false);
  Open();
  EXPECT_FALSE(panel_->IsEnabled());
  EXPECT_EQ(Choice()->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(Box()->GetValue(), "");
}

TEST_F(LensPanel, ALanguageSwitchRelabelsThePanelAndKeepsTheChoice) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"fr_FR.UTF-8"});
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  const VQ::Test::UseLocales use(locales);
  VelquinApp::SetAppDir(VQ_APP_DIR);
  AddSized(6000, 4000, 1, 1);
  Open();
  ASSERT_TRUE(VelquinApp::SelectLanguage(wxLANGUAGE_FRENCH_FRANCE));
  // The panel is relabelled through this notice, so the test sends it after the language is
  // selected.
  LanguageSubject::Instance()->Notify();
  EXPECT_EQ(Choice()->GetSelection(), 1);
  EXPECT_EQ(Choice()->GetString(1), "Fisheye tambour");
  EXPECT_EQ(Find<wxButton>(panel_, Ids::kRecalculate)->GetLabel(), "Recalculer");
  bool relabelled = false;
  // The label is searched for by its text among the direct children; other kinds of control give a
  // null cast and are passed over.
  for (wxWindow* child : panel_->GetChildren()) {
    auto* text = dynamic_cast<wxStaticText*>(child);
    relabelled |= text && text->GetLabel() == "Type d'image :";
  }
  EXPECT_TRUE(relabelled);
  // The records were not cleared after Open(), so this covers the first refresh too.
  EXPECT_TRUE(doc().changes.empty()) << "relabelling sends nothing";
  // The language is set through static calls and would otherwise carry over into later tests.
  VelquinApp::ReleaseLanguage();
}

}  // namespace
