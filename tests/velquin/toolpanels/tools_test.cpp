// The four tools in real windows under a real tool button: the seam tool's Apply, the
// yaw/pitch/roll tool's reset and its rebuilding, the exposure/contrast and defog tools'
// boxes and sliders, the events they post, their English tooltips and a picture of each.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "tool_panel_fixture.h"
#include "velquin/app/velquin_app.h"
#include "velquin/toolpanels/contrast_tool_panel.h"
#include "velquin/toolpanels/defog_tool_panel.h"
#include "velquin/toolpanels/seam_tool_panel.h"
#include "velquin/toolpanels/tool_panel_events.h"
#include "velquin/toolpanels/tool_panel_ids.h"
#include "velquin/toolpanels/ypr_tool_panel.h"

namespace {

using VQ::Test::ClearBox;
using VQ::Test::LeaveBox;
using VQ::Test::MoveSlider;
using VQ::Test::PumpUntil;
using VQ::Test::Type;

// Searches from the panel's content window and not from the panel itself. The caller names the
// control type, so the id and W have to belong together.
template <class W>
W* In(ToolPanelBase* panel, int id) {
  return VQ::Test::Find<W>(panel->GetContent(), id);
}

class Tools : public VQ::Test::ToolPanelTest {
 protected:
  // Keeps the order of arrival, so comparing the result checks the sequence of the sent values as
  // well as the values.
  std::vector<int> Ints(wxEventType type) const {
    std::vector<int> out;
    for (const auto& e : EventsOf(type)) out.push_back(e.value);
    return out;
  }
  // Each pair is the mode (0 exposure, 1 contrast) and the value sent with it. Exposure travels in
  // hundredths, so 1.25 arrives as (0, 125); contrast travels as it stands, so 15 arrives as (1,
  // 15).
  std::vector<std::pair<int, long>> Changes() const {
    std::vector<std::pair<int, long>> out;
    for (const auto& e : EventsOf(vqEVT_EXPOSURE_CONTRAST_CHANGED)) out.emplace_back(e.value, e.extra);
    return out;
  }
};

// ---- Seam tool ----

class SeamTool : public Tools {
 protected:
  // The panel is created by the first call and reused by later ones, so a second call tests
  // reopening the same object. The range goes in before the panel is shown, and Settle then gives
  // any event caused by the opening time to be recorded.
  SeamToolPanel* OpenWith(int range) {
    if (!panel_) panel_ = new SeamToolPanel(owner());
    panel_->SetAffectRange(range);
    Open(panel_);
    Settle();
    return panel_;
  }
  wxTextCtrl* Box() { return In<wxTextCtrl>(panel_, velquin::SeamToolIds::kRangeBox); }
  wxSlider* Slider() { return In<wxSlider>(panel_, velquin::SeamToolIds::kRangeSlider); }
  wxButton* Apply() { return In<wxButton>(panel_, velquin::SeamToolIds::kApply); }

  // Null until OpenWith has run. Box, Slider and Apply go through it, so a test opens the tool
  // before it uses them.
  SeamToolPanel* panel_ = nullptr;
};

TEST_F(SeamTool, OpensWithTheOwnersRange) {
  OpenWith(0);
  EXPECT_EQ(panel_->GetPanelTitle(), "Seam Adjustment");
  EXPECT_EQ(Box()->GetValue(), "0");
  EXPECT_EQ(Slider()->GetValue(), 0);
  EXPECT_EQ(Slider()->GetMin(), 0);
  EXPECT_EQ(Slider()->GetMax(), 100);
  // Hidden, not destroyed: the next OpenWith finds panel_ set and only gives it the new range.
  panel_->Hide();
  OpenWith(35);
  EXPECT_EQ(Box()->GetValue(), "35") << "kept alive and filled anew at the next opening";
  EXPECT_EQ(Slider()->GetValue(), 35);
  EXPECT_TRUE(events().empty()) << "opening sends nothing";
}

TEST_F(SeamTool, TypedRangeIsSentByApplyOnly) {
  OpenWith(50);
  ClearBox(Box());
  Type(Box(), "75");
  // Box and slider follow each other: typing 75 moves the slider, and moving the slider to 60
  // rewrites the box. The text is then typed again, so that the range Apply sends comes from the
  // last edit and not from the slider move.
  EXPECT_EQ(Slider()->GetValue(), 75);
  MoveSlider(Slider(), 60);
  EXPECT_EQ(Box()->GetValue(), "60");
  ClearBox(Box());
  Type(Box(), "75");
  Settle();
  EXPECT_TRUE(events().empty()) << "editing the range sends nothing";

  VQ::Test::SimulateClick(Apply(), VQ::Test::ClientCentre(Apply()));
  // The first event is awaited before the second click, so each click is shown to send exactly one
  // event by the time it is counted.
  ASSERT_TRUE(PumpUntil([&] { return EventsOf(vqEVT_SEAM_ADJUST_APPLY).size() == 1; }));
  VQ::Test::Click(Apply());
  ASSERT_TRUE(PumpUntil([&] { return EventsOf(vqEVT_SEAM_ADJUST_APPLY).size() == 2; }));
  EXPECT_EQ(Ints(vqEVT_SEAM_ADJUST_APPLY), (std::vector<int>{75, 75}));
  for (const auto& e : events()) {
    // The event id is 0 and tells nothing about its origin; a receiver knows the panel by the
    // event object.
    EXPECT_EQ(e.id, 0);
    EXPECT_EQ(e.sender, panel_);
  }
  EXPECT_EQ(panel_->GetAffectRange(), 75);
  EXPECT_EQ(leaked(), 0);
}

TEST_F(SeamTool, AnEmptiedBoxGetsTheSliderBackWhenLeft) {
  OpenWith(50);
  ClearBox(Box());
  // Emptying the box leaves the slider at 50. That position is the value LeaveBox brings back, so
  // it must not drop to the minimum while the box is empty.
  EXPECT_EQ(Slider()->GetValue(), 50);
  LeaveBox(Box());
  EXPECT_EQ(Box()->GetValue(), "50");
  Settle();
  EXPECT_TRUE(events().empty());
}

// ---- Yaw, pitch and roll tool ----

TEST_F(Tools, TheYprResetReachesTheOwnersBindingAndEveryOpeningIsANewPanel) {
  int resets = 0;
  // The weak reference turns null when the panel is deleted, which is how the test later sees that
  // Destroy has taken effect without touching a dead pointer.
  wxWeakRef<YPRToolPanel> first = new YPRToolPanel(owner());
  // As the panorama image panel binds it, on the panel, right after creating it.
  first->Bind(vqEVT_CUSTOMBUTTON_CLICKED, [&](wxCommandEvent&) { ++resets; },
              velquin::YPRToolIds::kReset);
  Open(first.get());
  EXPECT_EQ(first->GetPanelTitle(), "YPR Mode");
  auto* reset = In<VQ::Widgets::wxCustomButton>(first.get(), velquin::YPRToolIds::kReset);
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->GetSize(), wxSize(25, 25));
  VQ::Test::SimulateClick(reset, VQ::Test::ClientCentre(reset));
  ASSERT_TRUE(PumpUntil([&] { return resets == 1; })) << "a real click on the other window";

  // Closing the tool destroys the panel; the next opening builds a new one.
  first->Destroy();
  // The deletion can be put off until the event loop runs, so it is waited for and not checked
  // straight after Destroy.
  ASSERT_TRUE(PumpUntil([&] { return !first; }));
  frame()->Move(frame()->GetPosition() + wxPoint(8, 8));  // nothing follows a gone panel
  VQ::Test::PumpPending();
  auto* second = Open(new YPRToolPanel(owner()));
  // This handler adds 10 where the first added 1, so a total of 11 means one click on each panel.
  // A first binding that was still alive would raise the total to 12.
  second->Bind(vqEVT_CUSTOMBUTTON_CLICKED, [&](wxCommandEvent&) { resets += 10; },
               velquin::YPRToolIds::kReset);
  reset = In<VQ::Widgets::wxCustomButton>(second, velquin::YPRToolIds::kReset);
  VQ::Test::SimulateClick(reset, VQ::Test::ClientCentre(reset));
  ASSERT_TRUE(PumpUntil([&] { return resets == 11; }));
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(leaked(), 0) << "the click stays with the panel";
}

// ---- Exposure and contrast tool ----

class ContrastTool : public Tools {
 protected:
  // Both values go in before the panel is shown, because the mode event sent on opening is
  // expected to find them in the boxes. The wait for that event lets a test clear the list
  // afterwards without it turning up late.
  ContrastToolPanel* OpenWith(float exposure, int contrast) {
    if (!panel_) panel_ = new ContrastToolPanel(owner());
    panel_->SetExposure(exposure);
    panel_->SetContrast(contrast);
    Open(panel_);
    EXPECT_TRUE(PumpUntil([&] { return !EventsOf(vqEVT_EXPOSURE_CONTRAST_MODE).empty(); }));
    Settle();
    return panel_;
  }
  wxTextCtrl* Box(int id) { return In<wxTextCtrl>(panel_, id); }
  wxSlider* Slider(int id) { return In<wxSlider>(panel_, id); }

  ContrastToolPanel* panel_ = nullptr;
};
namespace CIds = velquin::ContrastToolIds;

TEST_F(ContrastTool, OpeningSendsOneModeEventAfterTheValuesAreIn) {
  // Created here and not in OpenWith, since the handler below reads the boxes through panel_.
  // OpenWith sees that it is set and keeps it.
  panel_ = new ContrastToolPanel(owner());
  std::vector<std::string> boxes_then;
  on_event = [&](const VQ::Test::ToolEvent&) {
    // The boxes are read at the moment the event arrives. Reading them after OpenWith would not
    // show whether they were filled before or after the event.
    boxes_then.push_back(Box(CIds::kExposureBox)->GetValue().utf8_string() + " " +
                         Box(CIds::kContrastBox)->GetValue().utf8_string());
  };
  OpenWith(1.5f, 30);
  ASSERT_EQ(events().size(), 1u) << "no value is sent while opening";
  EXPECT_EQ(events()[0].type, vqEVT_EXPOSURE_CONTRAST_MODE);
  EXPECT_EQ(events()[0].value, 0);
  EXPECT_EQ(boxes_then, (std::vector<std::string>{"1.50 30"}));
  // One slider step is 0.05 of exposure, so 1.50 is 150 hundredths and 150 / 5 = 30. The contrast
  // slider below also stands at 30, but there the position is the value itself.
  EXPECT_EQ(Slider(CIds::kExposureSlider)->GetValue(), 30);
  EXPECT_EQ(Slider(CIds::kContrastSlider)->GetValue(), 30);
  EXPECT_TRUE(Box(CIds::kExposureBox)->IsShown());
  EXPECT_FALSE(Box(CIds::kContrastBox)->IsShown());
  EXPECT_EQ(panel_->GetMode(), 0);
}

TEST_F(ContrastTool, TypedExposureTextsAndTheSlider) {
  OpenWith(0, 0);
  events().clear();
  struct Step {
    const char* typed;
    const char* shown;
    long sent;
  };
  // A second decimal is taken only where it falls on a 0.05 step. For 1.23 the 3 is refused, the
  // box stays at 1.2 and 120 is sent; 1.25 is taken whole and sends 125. A negative value works
  // alike: -1 sends -100 and puts the slider at -20.
  const Step steps[] = {{"1.23", "1.2", 120}, {"1.25", "1.25", 125}, {"-1", "-1", -100}};
  wxTextCtrl* box = Box(CIds::kExposureBox);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.typed);
    ClearBox(box);
    Type(box, s.typed);
    EXPECT_EQ(box->GetValue(), s.shown);
    ASSERT_TRUE(PumpUntil([&] { return !Changes().empty(); }));
    Settle();
    // Typing may send a value for more than one keystroke, so only the last one is compared, after
    // Settle has let the rest arrive.
    EXPECT_EQ(Changes().back(), std::make_pair(0, s.sent));
    EXPECT_EQ(Slider(CIds::kExposureSlider)->GetValue(), s.sent / 5);
    // Without this the next step's wait would be met at once by this step's events.
    events().clear();
  }
  // The same step size the other way round: -40 * 5 = -200 hundredths. A slider move writes the
  // box with two decimals, whereas typed text stays as it was typed.
  MoveSlider(Slider(CIds::kExposureSlider), -40);
  EXPECT_EQ(box->GetValue(), "-2.00");
  ASSERT_TRUE(PumpUntil([&] { return Changes().size() == 1; }));
  EXPECT_EQ(Changes()[0], std::make_pair(0, -200L));
  EXPECT_FLOAT_EQ(panel_->GetExposure(), -2.0f);
  // The box refuses a third decimal and anything past the range.
  ClearBox(box);
  Type(box, "1.255");
  EXPECT_EQ(box->GetValue(), "1.25");
}

TEST_F(ContrastTool, ContrastRangeModeSwitchAndAnEmptiedBox) {
  OpenWith(0, 20);
  events().clear();
  // Taken in exposure mode, to be compared after the switch has swapped the visible block.
  const int exposure_height = panel_->GetSize().y;
  VQ::Test::SelectRadio(In<wxRadioButton>(panel_, CIds::kContrastRadio));
  ASSERT_TRUE(PumpUntil([&] { return !EventsOf(vqEVT_EXPOSURE_CONTRAST_MODE).empty(); }));
  EXPECT_EQ(Ints(vqEVT_EXPOSURE_CONTRAST_MODE), std::vector<int>{1});
  EXPECT_FALSE(Box(CIds::kExposureBox)->IsShown());
  EXPECT_TRUE(Box(CIds::kContrastBox)->IsShown());
  EXPECT_EQ(panel_->GetSize().y, exposure_height) << "one block at a time, of one height";

  wxSlider* slider = Slider(CIds::kContrastSlider);
  EXPECT_EQ(slider->GetMin(), 0);
  EXPECT_EQ(slider->GetMax(), 100);
  wxTextCtrl* box = Box(CIds::kContrastBox);
  ClearBox(box);
  Type(box, "150");
  EXPECT_EQ(box->GetValue(), "15") << "the box refuses keystrokes past 100";
  MoveSlider(slider, 100);
  ASSERT_TRUE(PumpUntil([&] { return Changes().size() == 3; }));
  // Typing 150 gives 1, then 15; the 0 would make 150 and is refused, so it sends nothing. The
  // slider move adds the third event, 100.
  EXPECT_EQ(Changes(), (std::vector<std::pair<int, long>>{{1, 1}, {1, 15}, {1, 100}}));

  events().clear();
  ClearBox(box);
  LeaveBox(box);
  // The slider was left at 100 by the move above, and the box is refilled from there.
  EXPECT_EQ(box->GetValue(), "100");
  Settle();
  EXPECT_TRUE(events().empty()) << "restoring the box sends nothing";

  VQ::Test::SelectRadio(In<wxRadioButton>(panel_, CIds::kExposureRadio));
  ASSERT_TRUE(PumpUntil([&] { return !EventsOf(vqEVT_EXPOSURE_CONTRAST_MODE).empty(); }));
  EXPECT_EQ(Ints(vqEVT_EXPOSURE_CONTRAST_MODE), std::vector<int>{0});
  EXPECT_EQ(leaked(), 0);
}

// ---- Defog tool ----

class DefogTool : public Tools {
 protected:
  DefogToolPanel* OpenWith(int degree) {
    if (!panel_) panel_ = new DefogToolPanel(owner());
    panel_->SetDegree(degree);
    Open(panel_);
    Settle();
    return panel_;
  }
  wxTextCtrl* Box() { return In<wxTextCtrl>(panel_, velquin::DefogToolIds::kDegreeBox); }
  wxSlider* Slider() { return In<wxSlider>(panel_, velquin::DefogToolIds::kDegreeSlider); }

  DefogToolPanel* panel_ = nullptr;
};

TEST_F(DefogTool, OpensWithTheDegreeAndSendsNothing) {
  OpenWith(40);
  EXPECT_EQ(panel_->GetPanelTitle(), "Defog");
  EXPECT_EQ(Box()->GetValue(), "40");
  EXPECT_EQ(Slider()->GetValue(), 40);
  EXPECT_TRUE(events().empty());
}

TEST_F(DefogTool, EverySliderPositionAndEveryKeystrokeIsSent) {
  OpenWith(0);
  // Starts at 1 because the tool was opened at 0, so every move is a real change of position.
  for (int p = 1; p <= 100; ++p) MoveSlider(Slider(), p);
  // A hundred moves must give a hundred events: none may be merged with the next or left out, and
  // the loop below checks that they came in order.
  ASSERT_TRUE(PumpUntil([&] { return EventsOf(vqEVT_DEFOG_CHANGED).size() == 100; }));
  const std::vector<int> sent = Ints(vqEVT_DEFOG_CHANGED);
  for (int p = 1; p <= 100; ++p) ASSERT_EQ(sent[p - 1], p);
  EXPECT_EQ(Box()->GetValue(), "100");
  EXPECT_EQ(panel_->GetDegree(), 100);

  events().clear();
  ClearBox(Box());
  Type(Box(), "42");
  ASSERT_TRUE(PumpUntil([&] { return EventsOf(vqEVT_DEFOG_CHANGED).size() == 2; }));
  // Two keystrokes, two events: 4 after the first and 42 after the second. Emptying the box before
  // them sends nothing, or there would be a third.
  EXPECT_EQ(Ints(vqEVT_DEFOG_CHANGED), (std::vector<int>{4, 42}));
  EXPECT_EQ(Slider()->GetValue(), 42);
  EXPECT_EQ(leaked(), 0) << "slider and text events stay in the panel";
}

TEST_F(DefogTool, AnEmptiedBoxGetsTheSliderBackWhenLeft) {
  OpenWith(40);
  ClearBox(Box());
  LeaveBox(Box());
  EXPECT_EQ(Box()->GetValue(), "40");
  Settle();
  EXPECT_TRUE(events().empty());
}

// ---- All four: English tooltips and pictures ----

TEST_F(Tools, EachToolOpensUnderTheButtonWithEnglishTooltips) {
  VelquinApp::SetAppDir(VQ_APP_DIR);
  // Its destructor gives the language back on every way out, including an ASSERT that returns
  // early, so the selection doesn't reach later tests.
  struct Release {
    ~Release() { VelquinApp::ReleaseLanguage(); }
  } release;
  ASSERT_TRUE(VelquinApp::SelectLanguage(wxLANGUAGE_ENGLISH_US));
  struct Tool {
    const char* name;
    ToolPanelBase* panel;
  };
  // Built after the language is selected, so texts fetched during construction are already
  // English. The order matters: the tooltip checks at the end reach the panels by index.
  const Tool tools[] = {{"seam_tool_panel", new SeamToolPanel(owner())},
                        {"ypr_tool_panel", new YPRToolPanel(owner())},
                        {"contrast_tool_panel", new ContrastToolPanel(owner())},
                        {"defog_tool_panel", new DefogToolPanel(owner())}};
  for (const Tool& tool : tools) {
    SCOPED_TRACE(tool.name);
    ASSERT_TRUE(OpenShown(tool.panel)) << "never stood under the button";
    // The panel is lined up with the button by the right edge, so panels of different widths all
    // end at the same place.
    EXPECT_EQ(tool.panel->GetScreenRect().GetRight(), owner()->GetScreenRect().GetRight());
    Settle();
    EXPECT_FALSE(VQ::Test::SaveWindowPng(tool.panel, tool.name).empty());
    // All four exist at once under one button; hiding each keeps it from covering the next one's
    // picture.
    tool.panel->Hide();
  }
  // The panels are hidden by now but not destroyed, so their controls can still be asked for their
  // tooltips.
  EXPECT_EQ(In<wxButton>(tools[0].panel, velquin::SeamToolIds::kApply)->GetToolTipText(),
            "Adjust the seams between the photos within the affect range");
  EXPECT_EQ(In<wxStaticBitmap>(tools[1].panel, velquin::YPRToolIds::kDragHint)->GetToolTipText(),
            "Drag the panorama to turn it by yaw, pitch and roll");
  EXPECT_EQ(In<wxWindow>(tools[1].panel, velquin::YPRToolIds::kReset)->GetToolTipText(),
            "Reset YPR");
}

}  // namespace
