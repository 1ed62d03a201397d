// The shared controls of the property panels in real windows: the offset fields' filter and
// position events, the anchor selector's events, the position operations, browsing with the
// completion of the over and down images, and the hint style dialog opened from a panel.
#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "panel_host.h"
#include "publishdatamodel/control_buttons.h"
#include "publishdialogs/controlbuttons/anchor_selector.h"
#include "publishdialogs/controlbuttons/control_button_ids.h"
#include "publishdialogs/controlbuttons/hint_set_dlg.h"
#include "publishdialogs/model/hint_style_rules.h"
#include "publishdialogs/propertypanels/email_property_panel.h"
#include "publishdialogs/propertypanels/help_property_panel.h"
#include "publishdialogs/propertypanels/print_property_panel.h"
#include "publishdialogs/propertypanels/sound_property_panel.h"
#include "support/locales.h"
#include "velquin/app/language_subject.h"
#include "velquin/app/velquin_app.h"
#include "vqwidgets/controls/toggle_ctrl.h"

namespace {

namespace Ids = CtrlBtnIds;
using VQ::Test::Find;

// The field's text changed as typing leaves it (`text`, caret at `caret`), with its event.
void Type(wxTextCtrl* field, const wxString& text, long caret) {
  // ChangeValue sends no text event of its own, so the event built below is the one the panel
  // sees. The caret is placed before that event goes out, because the filter works from the text
  // and the caret together and moves both.
  field->ChangeValue(text);
  field->SetInsertionPoint(caret);
  wxCommandEvent changed(wxEVT_TEXT, field->GetId());
  changed.SetEventObject(field);
  changed.SetString(text);
  field->GetEventHandler()->ProcessEvent(changed);
}

// Shared ground for the print panel tests. The record is a fixture member because the panel works
// on it through a pointer for as long as the host transfers data; a local in the loading function
// would be gone before the test body ran.
class PanelControls : public VQ::Test::PanelHostTest {
 protected:
  // A print panel over a record whose offset is (5, 6) at cell 3.
  PrintPropertyPanel* LoadedPrintPanel() {
    // Reset gives the fields not set here their defaults. The numbers 5, 6 and 3 differ from each
    // other, so a swapped axis or a lost cell shows up in the checks.
    record_.Reset();
    record_.ButtonPosX = 5;
    record_.ButtonPosY = 6;
    record_.ButtonAnchorIndex = 3;
    auto* panel = Host<PrintPropertyPanel>();
    // The record must be attached before the transfer, which copies it into the controls.
    panel->printButton = &record_;
    EXPECT_TRUE(host()->TransferDataToWindow());
    // Whatever loading has sent is dropped, so a test counts the events of its own actions.
    ClearEvents();
    return panel;
  }
  ControlBtnPrint record_;
};

// One change of one offset field: what is typed with the caret after it, what the filter leaves,
// and the offset then reported. The offset is the whole pair, so the axis that was not typed in
// keeps its loaded 5 or 6.
struct TypingCase {
  const char* name;
  int field;  // kPosX or kPosY
  const char* typed;
  long caret;
  const char* kept;
  long kept_caret;
  wxPoint offset;  // in the event
};
// A rejected character takes the rest of the text with it: "1a2" leaves "1", not "12". Dropping
// the leading zero of "012" moves the caret back by one, from 1 to 0. Text that passes the filter
// may still not be a usable number: "-" and 99999999999, which is above the 32-bit limit of
// 2147483647, stay in the field but count as 0.
const TypingCase kTyping[] = {
    {"LetterIntoEmptyX", Ids::kPosX, "a", 1, "", 0, {0, 6}},
    {"LeadingZeroInFrontOfY", Ids::kPosY, "012", 1, "12", 0, {5, 12}},
    {"LoneMinusReadsZero", Ids::kPosX, "-", 1, "-", 1, {0, 6}},
    {"PasteIntoX", Ids::kPosX, "1a2", 3, "1", 1, {1, 6}},
    {"NegativeY", Ids::kPosY, "-40", 3, "-40", 3, {5, -40}},
    {"OutOfRangeXReadsZero", Ids::kPosX, "99999999999", 11, "99999999999", 11, {0, 6}},
};
class OffsetTyping : public PanelControls, public ::testing::WithParamInterface<TypingCase> {};
// Follows one change from the field to the event and back to the getter. The filter may rewrite
// the field while it handles the text event, and that rewrite must not start a second round.
TEST_P(OffsetTyping, FiltersAndReportsTheOffset) {
  const TypingCase& c = GetParam();
  auto* panel = LoadedPrintPanel();
  auto* field = Find<wxTextCtrl>(panel, c.field);
  ASSERT_NE(field, nullptr);
  Type(field, c.typed, c.caret);
  EXPECT_EQ(field->GetValue(), c.kept);
  EXPECT_EQ(field->GetInsertionPoint(), c.kept_caret);
  const auto pos = PosEvents();
  ASSERT_EQ(pos.size(), 1u) << "one event per change, none for putting the text back";
  EXPECT_EQ(pos[0].GetOffset(), c.offset);
  EXPECT_EQ(pos[0].GetAnchorIndex(), 3);
  EXPECT_EQ(pos[0].GetComponentIndex(), Ids::kPrintComponent);
  EXPECT_EQ(pos[0].GetId(), panel->GetId());
  EXPECT_TRUE(AnchorEvents().empty());
  // The getter has to agree with the event, also for text that reads as 0.
  EXPECT_EQ(panel->GetButtonPos(), c.offset);
}
// The case name becomes part of the test name, where googletest accepts letters, digits and
// underscores and wants every name to be different.
INSTANTIATE_TEST_SUITE_P(All, OffsetTyping, ::testing::ValuesIn(kTyping),
                         [](const auto& i) { return std::string(i.param.name); });

// Cells repeat every 8 pixels and are numbered row by row. Point (20, 20) gives column 20 / 8 = 2
// and row 2, so cell 2 * 3 + 2 = 8; (17, 16) falls into the same cell near its corner. At (7, 3)
// the x value is the last pixel before column 1, which belongs to no cell.
TEST_F(PanelControls, ChoosingACellReportsTheAnchorEvenWhenItIsAlreadyChosen) {
  auto* panel = LoadedPrintPanel();
  auto* selector = Find<wxTicTacToeMIDletCtrl>(panel, Ids::kAnchor);
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->GetName(), "TicTacToeMIDletCtrl");
  VQ::Test::SendMouse(selector, wxEVT_LEFT_DOWN, {20, 20});  // cell 8
  VQ::Test::SendMouse(selector, wxEVT_LEFT_DOWN, {17, 16});  // cell 8 again
  VQ::Test::SendMouse(selector, wxEVT_LEFT_DOWN, {7, 3});    // a gap
  const auto anchors = AnchorEvents();
  // The second click changes nothing and is still reported, while the click in the gap is not.
  ASSERT_EQ(anchors.size(), 2u);
  for (const vqControlButtonPosEvent& e : anchors) {
    EXPECT_EQ(e.GetAnchorIndex(), 8);
    // Choosing a cell leaves the offset alone; the event carries the loaded values beside the new
    // cell.
    EXPECT_EQ(e.GetOffset(), wxPoint(5, 6));
    EXPECT_EQ(e.GetComponentIndex(), Ids::kPrintComponent);
  }
  EXPECT_TRUE(PosEvents().empty());
  EXPECT_EQ(panel->GetAnchorIndex(), 8);
}

// Setting the position from code must stay silent: a listener that answered an event by calling
// SetButtonPos would otherwise be called again by its own answer. An index of -1 moves the offset
// and keeps the cell, here 3.
TEST_F(PanelControls, SetButtonPosSendsNothingAndKeepsTheCellForMinusOne) {
  auto* panel = LoadedPrintPanel();
  panel->SetButtonPos({-598, -428}, -1);
  EXPECT_EQ(panel->GetButtonPos(), wxPoint(-598, -428));
  EXPECT_EQ(panel->GetAnchorIndex(), 3);
  panel->SetButtonPos({1, 2}, 6);
  EXPECT_EQ(panel->GetAnchorIndex(), 6);
  EXPECT_TRUE(PosEvents().empty());
  EXPECT_TRUE(AnchorEvents().empty());
  // The values set from code are in the controls, so an ordinary transfer carries them into the
  // record.
  ASSERT_TRUE(host()->TransferDataFromWindow());
  EXPECT_EQ(record_.ButtonPosX, 1);
  EXPECT_EQ(record_.ButtonPosY, 2);
  EXPECT_EQ(record_.ButtonAnchorIndex, 6);
}

// The tool bar's panel has only a selector: no offsets, no position events.
class SelectorOnlyPanel : public CtrlBtnPropertyPanelBase {
 public:
  // The window has to exist before controls can be made in it, hence Create first. CreateControls
  // is virtual, and during this constructor the call reaches the override of this class; a call
  // from the base constructor could not.
  explicit SelectorOnlyPanel(wxWindow* parent) : CtrlBtnPropertyPanelBase(0) {
    Create(parent);
    CreateControls();
  }
  // The selector is a child window, so the panel destroys it; anchorSelector is the pointer
  // through which the base class reaches it.
  void CreateControls() override { anchorSelector = new wxTicTacToeMIDletCtrl(this, Ids::kAnchor); }
};
// Creates no control at all, so every base function called on it has to cope with a missing one.
class NoControlsPanel : public CtrlBtnPropertyPanelBase {
 public:
  explicit NoControlsPanel(wxWindow* parent) : CtrlBtnPropertyPanelBase(0) {
    Create(parent);
    CreateControls();
  }
  void CreateControls() override {}
};

TEST_F(PanelControls, MissingControlsTakeTheirBehaviourWithThem) {
  auto* selector_only = Host<SelectorOnlyPanel>();
  auto* none = Host<NoControlsPanel>();
  // A selector starts at the centre cell, 4. Without a selector the index is -1, the same value
  // that SetButtonPos takes as "keep the cell".
  EXPECT_EQ(selector_only->GetAnchorIndex(), 4);
  EXPECT_EQ(none->GetAnchorIndex(), -1);
  EXPECT_EQ(selector_only->GetButtonPos(), wxPoint(0, 0));
  selector_only->SetButtonPos({3, 4}, 7);
  EXPECT_EQ(selector_only->GetAnchorIndex(), 7);
  // With nothing to set, the call has to return without touching a control.
  none->SetButtonPos({3, 4}, 7);
  selector_only->SendPosEvent(vqEVT_CONTROLBUTTON_POS);
  // Point (1, 1) lies in cell 0. The selection moves there, yet this panel posts no anchor event.
  VQ::Test::SendMouse(Find<wxTicTacToeMIDletCtrl>(selector_only, Ids::kAnchor), wxEVT_LEFT_DOWN,
                      {1, 1});
  EXPECT_EQ(selector_only->GetAnchorIndex(), 0);
  EXPECT_TRUE(PosEvents().empty());
  EXPECT_TRUE(AnchorEvents().empty());
  // This panel has no browse button to click, so the button's event is handed to the panel
  // directly.
  wxCommandEvent click(wxEVT_BUTTON, Ids::kBrowseNormal);
  none->ProcessWindowEvent(click);  // no field to fill: nothing asked
  EXPECT_TRUE(prompts().Of("file").empty());
}

// Picking the normal image completes the set by number: btn1.png brings btn2.png into the over
// field and btn3.png into the down field. Text already there, like "kept", is replaced when the
// numbered image is found.
TEST_F(PanelControls, BrowsingTheNormalImageFillsTheImagesBesideIt) {
  auto* panel = LoadedPrintPanel();
  auto* normal = Find<wxTextCtrl>(panel, Ids::kNormalImage);
  auto* over = Find<wxTextCtrl>(panel, Ids::kOverImage);
  auto* down = Find<wxTextCtrl>(panel, Ids::kDownImage);
  normal->ChangeValue(Image("old/normal.png"));
  down->ChangeValue("kept");
  // The answer is queued before the click, since the chooser asks while the click is being
  // handled.
  prompts().file_answers = {Image("btn1.png")};
  VQ::Test::Click(Find<wxBitmapButton>(panel, Ids::kBrowseNormal));
  const auto asked = prompts().Of("file");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].parent, panel);
  EXPECT_EQ(asked[0].text, "Open");
  // For a file prompt, the caption entry holds the folder the chooser starts in.
  EXPECT_EQ(asked[0].caption, Image("old")) << "starts in the field's folder";
  EXPECT_EQ(normal->GetValue(), Image("btn1.png"));
  EXPECT_EQ(normal->GetInsertionPoint(), normal->GetLastPosition());
  EXPECT_EQ(over->GetValue(), Image("btn2.png"));
  EXPECT_EQ(down->GetValue(), Image("btn3.png"));
  const auto images = ImageEvents();
  // Three fields change but one event is sent, and it names the normal image, whose size the panel
  // then reports.
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].GetString(), Image("btn1.png"));
  EXPECT_EQ(panel->GetImageSize(), wxSize(24, 16));
}

// Completion starts from the normal image alone: btn1.png chosen for the over field does not bring
// btn3.png into the down field. The second answer is empty, which stands for a cancelled chooser,
// so "b" stays.
TEST_F(PanelControls, BrowsingOverOrDownFillsOnlyThatFieldAndCancelChangesNothing) {
  auto* panel = LoadedPrintPanel();
  auto* over = Find<wxTextCtrl>(panel, Ids::kOverImage);
  auto* down = Find<wxTextCtrl>(panel, Ids::kDownImage);
  over->ChangeValue("a");
  down->ChangeValue("b");
  prompts().file_answers = {Image("btn1.png"), ""};
  VQ::Test::Click(Find<wxBitmapButton>(panel, Ids::kBrowseOver));
  VQ::Test::Click(Find<wxBitmapButton>(panel, Ids::kBrowseDown));
  EXPECT_EQ(over->GetValue(), Image("btn1.png"));
  EXPECT_EQ(down->GetValue(), "b");
  EXPECT_EQ(prompts().Of("file").size(), 2u);
  EXPECT_TRUE(ImageEvents().empty());
}

TEST_F(PanelControls, TheClickedStateCompletesItsOwnFields) {
  // There is no stop2.png, so the over field has no image to be completed with and must keep its
  // text, while stop3.png is found for the down field.
  for (const char* name : {"stop1.png", "stop3.png"}) {
    ASSERT_TRUE(VQ::Test::WritePng(images().file(name), 20, 20));
  }
  ControlBtnSound record;
  record.Reset();
  auto* panel = Host<PlaySoundPropertyPanel>();
  panel->SetControlButton(&record);
  ASSERT_TRUE(host()->TransferDataToWindow());
  ClearEvents();
  // The text goes in after the transfer, which would have overwritten it with the record's path.
  auto* over = Find<wxTextCtrl>(panel, Ids::kClickedOverImage);
  over->ChangeValue("kept over");
  prompts().file_answers = {Image("stop1.png")};
  VQ::Test::Click(Find<wxBitmapButton>(panel, Ids::kBrowseClickedNormal));
  EXPECT_EQ(Find<wxTextCtrl>(panel, Ids::kClickedNormalImage)->GetValue(), Image("stop1.png"));
  EXPECT_EQ(over->GetValue(), "kept over");
  EXPECT_EQ(Find<wxTextCtrl>(panel, Ids::kClickedDownImage)->GetValue(), Image("stop3.png"));
  EXPECT_TRUE(ImageEvents().empty()) << "the clicked state is not measured";
  // The clicked state's three fields end up in SwitchedImagePath, both the completed ones and the
  // one left as it was.
  ASSERT_TRUE(host()->TransferDataFromWindow());
  EXPECT_EQ(record.SwitchedImagePath.Normal, Image("stop1.png"));
  EXPECT_EQ(record.SwitchedImagePath.Over, "kept over");
  EXPECT_EQ(record.SwitchedImagePath.Down, Image("stop3.png"));
}

TEST_F(PanelControls, TheHelpSourceIsChosenWithoutMovingTheCaret) {
  ControlBtnHelp record;
  record.Reset();
  auto* panel = Host<ShowHelpPropertyPanel>();
  panel->SetControlButton(&record);
  ASSERT_TRUE(host()->TransferDataToWindow());
  prompts().file_answers = {Image("btn2.png")};
  VQ::Test::Click(Find<wxBitmapButton>(panel, Ids::kBrowseSource));
  const auto asked = prompts().Of("file");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "") << "an empty field starts in the chooser's own folder";
  auto* source = Find<wxTextCtrl>(panel, Ids::kSourceFile);
  EXPECT_EQ(source->GetValue(), Image("btn2.png"));
  // The image fields put the caret at the end after browsing, but this field does not. The path is
  // not empty, so the two positions cannot be equal by chance.
  EXPECT_NE(source->GetInsertionPoint(), source->GetLastPosition());
  EXPECT_TRUE(ImageEvents().empty());
  ASSERT_TRUE(host()->TransferDataFromWindow());
  EXPECT_EQ(record.SourceFile, Image("btn2.png"));
}

// Looks at direct children only; a label inside a nested window would not be collected.
std::vector<wxString> StaticTexts(wxWindow* panel) {
  std::vector<wxString> out;
  for (wxWindow* child : panel->GetChildren()) {
    if (auto* text = dynamic_cast<wxStaticText*>(child)) out.push_back(text->GetLabel());
  }
  return out;
}

// Compares whole labels, so the colon and the space before it count. The text is decoded as UTF-8
// explicitly, whatever the current locale is.
bool Has(const std::vector<wxString>& texts, const char* utf8) {
  return std::find(texts.begin(), texts.end(), wxString::FromUTF8(utf8)) != texts.end();
}

// French is selected before the panel is built and released afterwards, and then the language
// observers are told. A panel that followed the language would return to "Component:", so finding
// the French labels after the notice shows that they were fixed at creation.
TEST_F(PanelControls, LabelsAreTranslatedOnceWhenThePanelIsBuilt) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"fr_FR.UTF-8"});
  // A machine without the French locale skips the test instead of failing it.
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  const VQ::Test::UseLocales use(locales);
  VelquinApp::SetAppDir(VQ_APP_DIR);
  ASSERT_TRUE(VelquinApp::SelectLanguage(wxLANGUAGE_FRENCH_FRANCE));
  auto* panel = Host<EmailToPropertyPanel>();
  VelquinApp::ReleaseLanguage();
  LanguageSubject::Instance()->Notify();
  const std::vector<wxString> texts = StaticTexts(panel);
  EXPECT_TRUE(Has(texts, "Composant :"));
  EXPECT_TRUE(Has(texts, "Envoyer par e-mail"));
  EXPECT_TRUE(Has(texts, "Adresse :"));
  EXPECT_FALSE(Has(texts, "Component:")) << "not relabelled when the language changes";
  EXPECT_EQ(Find<wxBitmapButton>(panel, Ids::kHintStyle)->GetToolTipText(),
            wxString::FromUTF8("Choisir la police"));
}

// The hint style dialog opened from a panel's hint button, run inside its modal loop.
struct HintEditCase {
  const char* name;
  int button;  // kHintStyle, or the sound panel's kClickedHintStyle
  bool ok;
};
// Both hint buttons, each with OK and with Cancel, so that each state's hint is seen to change and
// to stay.
const HintEditCase kHintEdits[] = {
    {"InitialHintOk", Ids::kHintStyle, true},
    {"InitialHintCancelled", Ids::kHintStyle, false},
    {"ClickedHintOk", Ids::kClickedHintStyle, true},
    {"ClickedHintCancelled", Ids::kClickedHintStyle, false},
};
class HintEdit : public VQ::Test::PanelHostTest,
                 public ::testing::WithParamInterface<HintEditCase> {};
TEST_P(HintEdit, OkTakesTheDialogsValuesAndCancelKeepsThem) {
  const HintEditCase& c = GetParam();
  const bool clicked = c.button == Ids::kClickedHintStyle;
  ControlBtnSound record;
  record.Reset();
  // A reference to the chosen state's hint lets the same steps serve both buttons.
  ButtonHint& hint = clicked ? record.SwitchedHint : record.Hint;
  hint.Font = VQ::Publish::MakeFont("DejaVu Sans", 14, 92, 90);
  hint.TextColor = wxColour(10, 20, 30);
  hint.BorderColor = wxColour(40, 50, 60);
  hint.BackgroundColor = wxColour(70, 80, 90);
  // A copy, not a reference: the hint itself may change when the dialog closes, and the checks
  // need the old colours.
  const ButtonHint before = hint;
  auto* panel = Host<PlaySoundPropertyPanel>();
  panel->SetControlButton(&record);
  ASSERT_TRUE(host()->TransferDataToWindow());

  wxString title, size_shown;
  // The starting values are the opposite of what the dialog should show, so a toggle that was
  // never read fails its check.
  bool bold_shown = false, italic_shown = true;
  wxColour border_shown;
  // The steps are set up before the click, because the click does not return until the modal
  // dialog has closed. What the dialog shows is copied out for the same reason: it is checked
  // after the loop has ended.
  VQ::Test::WhenModal<vqkHintSetDlg> answer([&](vqkHintSetDlg& d) {
    title = d.GetTitle();
    size_shown = d.GetSizeChoice()->GetStringSelection();
    bold_shown = d.GetBoldToggle()->GetValue();
    italic_shown = d.GetItalicToggle()->GetValue();
    border_shown = d.GetBorderColourPicker()->GetColour();
    d.GetSizeChoice()->SetStringSelection("20");
    d.GetBoldToggle()->SetValue(false);
    d.GetItalicToggle()->SetValue(true);
    d.GetTextColourPicker()->SetColour(wxColour(255, 0, 0));
    d.GetBackgroundColourPicker()->SetColour(wxColour(0, 0, 255));
    // Ends the modal loop, so every edit has to come before it.
    VQ::Test::Click(d.FindWindow(c.ok ? wxID_OK : wxID_CANCEL));
  });
  VQ::Test::Click(Find<wxBitmapButton>(panel, c.button));
  // Checked first, since the copied values mean nothing if the steps never ran.
  ASSERT_TRUE(answer.done());
  EXPECT_EQ(title, "Hint Settings");
  EXPECT_EQ(size_shown, "14");
  EXPECT_TRUE(bold_shown);
  EXPECT_FALSE(italic_shown);
  EXPECT_EQ(border_shown, wxColour(40, 50, 60));

  ASSERT_TRUE(host()->TransferDataFromWindow());
  const ButtonHint& after = clicked ? record.SwitchedHint : record.Hint;
  const ButtonHint& other = clicked ? record.Hint : record.SwitchedHint;
  if (c.ok) {
    EXPECT_EQ(after.Font.GetPointSize(), 20);
    EXPECT_EQ(after.Font.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(after.Font.GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(after.TextColor, wxColour(255, 0, 0));
    EXPECT_EQ(after.BackgroundColor, wxColour(0, 0, 255));
  } else {
    EXPECT_EQ(after.Font.GetPointSize(), 14);
    EXPECT_EQ(after.Font.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(after.Font.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_EQ(after.TextColor, before.TextColor);
    EXPECT_EQ(after.BackgroundColor, before.BackgroundColor);
  }
  // The border colour is never edited, so it must survive OK as well as Cancel.
  EXPECT_EQ(after.BorderColor, before.BorderColor);
  EXPECT_NE(other.Font.GetPointSize(), 20) << "the other state's hint is its own";
}
INSTANTIATE_TEST_SUITE_P(All, HintEdit, ::testing::ValuesIn(kHintEdits),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
