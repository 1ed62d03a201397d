// The print, e-mail, help, sound and map panels over their records: one transfer round trip
// through a host that transfers recursively, with each panel's own fields; the measured button
// size; what loading a record announces; the log without a record.
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include <functional>
#include <ostream>
#include <string>

#include "panel_host.h"
#include "publishdatamodel/control_buttons.h"
#include "publishdatamodel/publish_param.h"
#include "publishdialogs/controlbuttons/anchor_selector.h"
#include "publishdialogs/controlbuttons/control_button_ids.h"
#include "publishdialogs/propertypanels/email_property_panel.h"
#include "publishdialogs/propertypanels/help_property_panel.h"
#include "publishdialogs/propertypanels/map_property_panel.h"
#include "publishdialogs/propertypanels/print_property_panel.h"
#include "publishdialogs/propertypanels/sound_property_panel.h"
#include "support/log_capture.h"

namespace {

namespace Ids = CtrlBtnIds;
using VQ::Test::Find;

// A missing control gives a marker text, so the caller's comparison fails with a readable message
// instead of using a null pointer.
wxString Text(wxWindow* panel, int id) {
  auto* field = Find<wxTextCtrl>(panel, id);
  return field ? field->GetValue() : wxString("<no field>");
}

// One button kind: its panel, the record it edits in a control-button set, and its own fields.
struct PanelKind {
  const char* name;
  // The number the panel must report from GetComponentIndex and send as the integer of its image
  // event.
  int component;
  const char* word;  // of the log lines
  // The new panel is a child of the window passed in, which deletes it, so no test deletes a panel
  // itself.
  std::function<CtrlBtnPropertyPanelBase*(wxWindow*)> make;
  // Gives the kind's record as its ControlButton part, so the tests can fill and compare the
  // shared fields in the same way for each kind. It is a reference into the set, not a copy.
  std::function<ControlButton&(ControlButtonSet&)> record;
  // The panel is handed the address of a member of the set, so the set must stay in place for as
  // long as transfers run.
  std::function<void(CtrlBtnPropertyPanelBase*, ControlButtonSet*)> bind;  // null set: unbind
  // Gives the record's own fields values of the test and checks the panel shows them.
  std::function<void(ControlButtonSet&, const VQ::Test::TempDir&)> set_own;
  // Compares the controls with the record after loading. The kinds with no fields of their own do
  // nothing here.
  std::function<void(wxWindow*, const ControlButtonSet&)> expect_shown;
  // Compares the kind's own fields after the write-back. Some of them are meant to differ from
  // what went in, such as the help anchor and the map name.
  std::function<void(const ControlButtonSet& got, const ControlButtonSet& want)> expect_own;
};

// Compares the attributes one by one, so a failure names the one that differs. The assertion
// leaves only this function when the font is invalid, as an invalid font has no attributes to
// read; the caller carries on.
void ExpectSameFont(const wxFont& got, const wxFont& want, const char* what) {
  ASSERT_TRUE(got.IsOk()) << what;
  EXPECT_EQ(got.GetFaceName(), want.GetFaceName()) << what;
  EXPECT_EQ(got.GetPointSize(), want.GetPointSize()) << what;
  EXPECT_EQ(got.GetWeight(), want.GetWeight()) << what;
  EXPECT_EQ(got.GetStyle(), want.GetStyle()) << what;
}

// The label tells the button's own hint from the clicked hint of the sound button, since both are
// checked through here.
void ExpectSameHint(const ButtonHint& got, const ButtonHint& want, const char* what) {
  EXPECT_EQ(got.Text, want.Text) << what;
  ExpectSameFont(got.Font, want.Font, what);
  EXPECT_EQ(got.TextColor, want.TextColor) << what;
  EXPECT_EQ(got.BorderColor, want.BorderColor) << what;
  EXPECT_EQ(got.BackgroundColor, want.BackgroundColor) << what;
}

// One row for each kind. The casts are right only because make and bind stand in the same row: a
// panel made by one row must never be bound by another.
const PanelKind kKinds[] = {
    {"Print", Ids::kPrintComponent, "print",
     [](wxWindow* parent) { return new PrintPropertyPanel(parent); },
     [](ControlButtonSet& s) -> ControlButton& { return s.PrintBtn; },
     [](CtrlBtnPropertyPanelBase* p, ControlButtonSet* s) {
       // This panel takes its record through a public pointer, while the others have a setter.
       static_cast<PrintPropertyPanel*>(p)->printButton = s ? &s->PrintBtn : nullptr;
     },
     [](ControlButtonSet&, const VQ::Test::TempDir&) {},
     [](wxWindow*, const ControlButtonSet&) {},
     [](const ControlButtonSet&, const ControlButtonSet&) {}},
    {"Email", Ids::kEmailComponent, "email",
     [](wxWindow* parent) { return new EmailToPropertyPanel(parent); },
     [](ControlButtonSet& s) -> ControlButton& { return s.EmailBtn; },
     [](CtrlBtnPropertyPanelBase* p, ControlButtonSet* s) {
       static_cast<EmailToPropertyPanel*>(p)->SetControlButton(s ? &s->EmailBtn : nullptr);
     },
     // Not an address at all: stored as typed.
     [](ControlButtonSet& s, const VQ::Test::TempDir&) {
       s.EmailBtn.EmailAddress = "tours at home";
     },
     [](wxWindow* panel, const ControlButtonSet& s) {
       EXPECT_EQ(Text(panel, Ids::kEmailAddress), s.EmailBtn.EmailAddress);
     },
     [](const ControlButtonSet& got, const ControlButtonSet& want) {
       EXPECT_EQ(got.EmailBtn.EmailAddress, want.EmailBtn.EmailAddress);
     }},
    {"Help", Ids::kHelpComponent, "showhelp",
     [](wxWindow* parent) { return new ShowHelpPropertyPanel(parent); },
     [](ControlButtonSet& s) -> ControlButton& { return s.HelpBtn; },
     [](CtrlBtnPropertyPanelBase* p, ControlButtonSet* s) {
       static_cast<ShowHelpPropertyPanel*>(p)->SetControlButton(s ? &s->HelpBtn : nullptr);
     },
     [](ControlButtonSet& s, const VQ::Test::TempDir& dir) {
       // The name has a space in it, and the test never creates the file, so the path has to
       // survive as plain text.
       s.HelpBtn.SourceFile = wxString::FromUTF8(dir.file("help page.png"));
       // Any value other than 4 would do: the write-back must replace it with 4, and a 4 here
       // would hide a field that was never written.
       s.HelpBtn.SourceAnchor = 7;
     },
     [](wxWindow* panel, const ControlButtonSet& s) {
       EXPECT_EQ(Text(panel, Ids::kSourceFile), s.HelpBtn.SourceFile);
     },
     [](const ControlButtonSet& got, const ControlButtonSet& want) {
       EXPECT_EQ(got.HelpBtn.SourceFile, want.HelpBtn.SourceFile);
       // Compared with a fixed value, not with want, which still holds the 7 that was set.
       EXPECT_EQ(got.HelpBtn.SourceAnchor, 4) << "the help window always sits at the centre";
     }},
    {"Sound", Ids::kSoundComponent, "playsound",
     [](wxWindow* parent) { return new PlaySoundPropertyPanel(parent); },
     [](ControlButtonSet& s) -> ControlButton& { return s.SoundBtn; },
     [](CtrlBtnPropertyPanelBase* p, ControlButtonSet* s) {
       static_cast<PlaySoundPropertyPanel*>(p)->SetControlButton(s ? &s->SoundBtn : nullptr);
     },
     [](ControlButtonSet& s, const VQ::Test::TempDir& dir) {
       // None of these three files is created, so the paths are checked as text alone. The round
       // trip expects one image event in all, and that one is for the normal image.
       s.SoundBtn.SwitchedImagePath.Normal = wxString::FromUTF8(dir.file("off1.png"));
       s.SoundBtn.SwitchedImagePath.Over = wxString::FromUTF8(dir.file("off2.png"));
       s.SoundBtn.SwitchedImagePath.Down = wxString::FromUTF8(dir.file("off3.png"));
       s.SoundBtn.SwitchedHint.Text = "Sound off";
       s.SoundBtn.SwitchedHint.Font = VQ::Publish::MakeFont("DejaVu Serif", 18, 90, 93);
       // Nine different components, so two colours or two channels swapped on the way would show.
       s.SoundBtn.SwitchedHint.TextColor = wxColour(1, 2, 3);
       s.SoundBtn.SwitchedHint.BorderColor = wxColour(4, 5, 6);
       s.SoundBtn.SwitchedHint.BackgroundColor = wxColour(7, 8, 9);
     },
     [](wxWindow* panel, const ControlButtonSet& s) {
       EXPECT_EQ(Text(panel, Ids::kClickedNormalImage), s.SoundBtn.SwitchedImagePath.Normal);
       EXPECT_EQ(Text(panel, Ids::kClickedOverImage), s.SoundBtn.SwitchedImagePath.Over);
       EXPECT_EQ(Text(panel, Ids::kClickedDownImage), s.SoundBtn.SwitchedImagePath.Down);
       EXPECT_EQ(Text(panel, Ids::kClickedHintText), s.SoundBtn.SwitchedHint.Text);
     },
     [](const ControlButtonSet& got, const ControlButtonSet& want) {
       EXPECT_EQ(got.SoundBtn.SwitchedImagePath.Normal, want.SoundBtn.SwitchedImagePath.Normal);
       EXPECT_EQ(got.SoundBtn.SwitchedImagePath.Over, want.SoundBtn.SwitchedImagePath.Over);
       EXPECT_EQ(got.SoundBtn.SwitchedImagePath.Down, want.SoundBtn.SwitchedImagePath.Down);
       ExpectSameHint(got.SoundBtn.SwitchedHint, want.SoundBtn.SwitchedHint, "clicked hint");
     }},
    {"Map", Ids::kMapComponent, "map",
     [](wxWindow* parent) { return new GoogleMapPropertyPanel(parent); },
     [](ControlButtonSet& s) -> ControlButton& { return s.MapBtn; },
     [](CtrlBtnPropertyPanelBase* p, ControlButtonSet* s) {
       static_cast<GoogleMapPropertyPanel*>(p)->SetControlButton(s ? &s->MapBtn : nullptr);
     },
     [](ControlButtonSet& s, const VQ::Test::TempDir&) {
       s.MapBtn.MapSettings.APIKey = "key-123";
       // Longitude and latitude differ, as do the width and height below, so a swapped pair cannot
       // pass.
       s.MapBtn.MapSettings.Longitude = 2.35;
       s.MapBtn.MapSettings.Latitude = 48.85;
       s.MapBtn.MapSettings.ZoomLevel = 11;
       // The panel works with the inverted type: 1 is loaded as 0 and stored as 1 again. Inverting
       // in one direction only would bring back 0.
       s.MapBtn.MapSettings.MapType = 1;
       s.MapBtn.MapSettings.IsShowToolbar = false;
       s.MapBtn.ShowWindow.Width = 320;
       s.MapBtn.ShowWindow.Height = 240;
       s.MapBtn.ShowWindow.Location = 8;
     },
     [](wxWindow* panel, const ControlButtonSet& s) {
       EXPECT_EQ(Text(panel, Ids::kMapApiKey), s.MapBtn.MapSettings.APIKey);
       EXPECT_EQ(Text(panel, Ids::kMapWindowWidth), "320");
       EXPECT_EQ(Text(panel, Ids::kMapWindowHeight), "240");
       auto* location = Find<wxTicTacToeMIDletCtrl>(panel, Ids::kMapWindowLocation);
       // A fatal assertion, because the next line uses the pointer.
       ASSERT_NE(location, nullptr);
       EXPECT_EQ(location->GetSelection(), 8);
     },
     [](const ControlButtonSet& got, const ControlButtonSet& want) {
       const ControlBtnMap& g = got.MapBtn;
       const ControlBtnMap& w = want.MapBtn;
       EXPECT_EQ(g.MapSettings.APIKey, w.MapSettings.APIKey);
       EXPECT_EQ(g.MapSettings.Longitude, w.MapSettings.Longitude);
       EXPECT_EQ(g.MapSettings.Latitude, w.MapSettings.Latitude);
       EXPECT_EQ(g.MapSettings.ZoomLevel, w.MapSettings.ZoomLevel);
       EXPECT_EQ(g.MapSettings.MapType, w.MapSettings.MapType) << "inverted twice";
       EXPECT_EQ(g.MapSettings.IsShowToolbar, w.MapSettings.IsShowToolbar);
       // The write-back sets this name itself, whatever the record held, so it is not compared
       // with want.
       EXPECT_EQ(g.MapSettings.MapName, "baidu");
       EXPECT_EQ(g.ShowWindow.Width, w.ShowWindow.Width);
       EXPECT_EQ(g.ShowWindow.Height, w.ShowWindow.Height);
       EXPECT_EQ(g.ShowWindow.Location, w.ShowWindow.Location);
     }},
};

// Found by googletest through the argument's namespace. Without it a failing test would print the
// bytes of the struct instead of the kind's name.
void PrintTo(const PanelKind& kind, std::ostream* os) { *os << kind.name; }

// Joins the host fixture, which is a plain test, with the parameter interface, so each test below
// runs once for every row of the table.
class ButtonPanel : public VQ::Test::PanelHostTest,
                    public ::testing::WithParamInterface<PanelKind> {
 protected:
  // Does the work of Host<P>() for a panel whose type is known only to the row. The host must
  // exist already, so it is called from a test body.
  CtrlBtnPropertyPanelBase* MakePanel() {
    auto* panel = GetParam().make(host());
    Place(panel);
    return panel;
  }
  // Every shared field with a value of the test; the stored size is stale on purpose.
  void FillCommon(ControlButton& b) {
    b.ButtonPosX = -12;
    b.ButtonPosY = 34;
    b.ButtonAnchorIndex = 2;
    // The width and height never come back: the images are 24 x 16, and the write-back stores that
    // measured size instead of 99 x 77.
    b.ButtonWidth = 99;
    b.ButtonHeight = 77;
    // Three different files, so a path that landed in the wrong field would show. They exist on
    // disk, which the measuring of the normal image needs.
    b.DefaultImagePath.Normal = Image("btn1.png");
    b.DefaultImagePath.Over = Image("btn2.png");
    b.DefaultImagePath.Down = Image("btn3.png");
    b.Hint.Text = "Press me";
    b.Hint.Font = VQ::Publish::MakeFont("DejaVu Sans", 14, 92, 93);
    b.Hint.TextColor = wxColour(200, 10, 20);
    b.Hint.BorderColor = wxColour(30, 40, 50);
    b.Hint.BackgroundColor = wxColour(250, 240, 230);
  }
};

TEST_P(ButtonPanel, RoundTripsItsRecordThroughTheHostsTransfers) {
  const PanelKind& kind = GetParam();
  ControlButtonSet set;
  set.Reset();
  FillCommon(kind.record(set));
  kind.set_own(set, images());
  // A copy made before the panel sees the set. The set itself is wiped halfway through, so the
  // copy is the only record of what was put in.
  ControlButtonSet original = set;
  auto* panel = MakePanel();
  kind.bind(panel, &set);
  EXPECT_EQ(panel->GetComponentIndex(), kind.component);

  // Called on the host and not on the panel: the host's recursive style is what carries the
  // transfer down to the panel.
  ASSERT_TRUE(host()->TransferDataToWindow());
  EXPECT_EQ(Text(panel, Ids::kPosX), "-12");
  EXPECT_EQ(Text(panel, Ids::kPosY), "34");
  EXPECT_EQ(panel->GetAnchorIndex(), 2);
  // The position is checked as a point as well as in the two text fields, so the panel's own
  // reading of those fields is covered too.
  EXPECT_EQ(panel->GetButtonPos(), wxPoint(-12, 34));
  EXPECT_EQ(Text(panel, Ids::kNormalImage), Image("btn1.png"));
  EXPECT_EQ(Text(panel, Ids::kOverImage), Image("btn2.png"));
  EXPECT_EQ(Text(panel, Ids::kDownImage), Image("btn3.png"));
  EXPECT_EQ(Text(panel, Ids::kHintText), "Press me");
  kind.expect_shown(panel, set);
  // The size of btn1.png, not the 99 x 77 in the record.
  EXPECT_EQ(panel->GetImageSize(), wxSize(24, 16));

  // Loading moves nothing on the dialog's canvas: only the image is announced.
  const auto images = ImageEvents();
  // Fatal, as the lines below index the first event.
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].GetInt(), kind.component);
  EXPECT_EQ(images[0].GetString(), Image("btn1.png"));
  // A position or anchor event while loading would tell the dialog that the user had moved the
  // button.
  EXPECT_TRUE(PosEvents().empty());
  EXPECT_TRUE(AnchorEvents().empty());

  // Written back over a record that no longer holds them.
  set = ControlButtonSet();
  // The set is overwritten where it lies. The panel points at a member of it, so a fresh variable
  // would leave the panel writing to the old one.
  set.Reset();
  ASSERT_TRUE(host()->TransferDataFromWindow());
  // Taken after the write-back, from the set the panel wrote to; want comes from the copy made at
  // the start.
  const ControlButton& got = kind.record(set);
  const ControlButton& want = kind.record(original);
  EXPECT_EQ(got.ButtonPosX, -12);
  EXPECT_EQ(got.ButtonPosY, 34);
  EXPECT_EQ(got.ButtonAnchorIndex, 2);
  EXPECT_EQ(got.ButtonWidth, 24) << "measured from the normal image";
  EXPECT_EQ(got.ButtonHeight, 16);
  EXPECT_EQ(got.DefaultImagePath.Normal, want.DefaultImagePath.Normal);
  EXPECT_EQ(got.DefaultImagePath.Over, want.DefaultImagePath.Over);
  EXPECT_EQ(got.DefaultImagePath.Down, want.DefaultImagePath.Down);
  ExpectSameHint(got.Hint, want.Hint, "hint");
  kind.expect_own(set, original);
}

// Follows the size through three states: 0 x 0 while nothing has loaded, 24 x 16 after btn1.png,
// and still 24 x 16 after a path that does not load.
TEST_P(ButtonPanel, SizeIsZeroUntilANormalImageLoadsAndKeptWhenOneFails) {
  const PanelKind& kind = GetParam();
  ControlButtonSet set;
  set.Reset();
  ControlButton& record = kind.record(set);
  record.DefaultImagePath.Normal = Image("missing1.png");
  // Not zero, so that the zeros expected below can only have been written by the panel.
  record.ButtonWidth = 50;
  record.ButtonHeight = 50;
  auto* panel = MakePanel();
  kind.bind(panel, &set);
  ASSERT_TRUE(host()->TransferDataToWindow());
  // A path that cannot be loaded announces nothing, since there is no picture to show.
  EXPECT_TRUE(ImageEvents().empty());
  ASSERT_TRUE(host()->TransferDataFromWindow());
  EXPECT_EQ(record.ButtonWidth, 0);
  EXPECT_EQ(record.ButtonHeight, 0);

  auto* normal = Find<wxTextCtrl>(panel, Ids::kNormalImage);
  ASSERT_NE(normal, nullptr);
  // SetValue sends a text event, as typing does, which makes the panel try the image; ChangeValue
  // would leave it unaware of the new path.
  normal->SetValue(Image("btn1.png"));
  normal->SetValue(Image("gone.png"));
  // The count covers the whole test: one for btn1.png, none for missing1.png or gone.png.
  EXPECT_EQ(ImageEvents().size(), 1u) << "only the image that loaded is announced";
  ASSERT_TRUE(host()->TransferDataFromWindow());
  EXPECT_EQ(record.ButtonWidth, 24);
  EXPECT_EQ(record.ButtonHeight, 16);
  // Path and size part ways here: the record names gone.png but keeps the 24 x 16 of the last
  // image that loaded.
  EXPECT_EQ(record.DefaultImagePath.Normal, Image("gone.png")) << "stored as typed";
}

TEST_P(ButtonPanel, WithoutARecordOnlyLogs) {
  const PanelKind& kind = GetParam();
  auto* panel = MakePanel();
  kind.bind(panel, nullptr);
  // Capturing starts after the panel is made and bound, so only what the two transfers log is
  // looked at.
  VQ::Test::LogCapture log;
  // Both transfers succeed without a record. A false result would stop the host's recursion and,
  // in a real dialog, keep OK from closing it.
  EXPECT_TRUE(host()->TransferDataToWindow());
  EXPECT_TRUE(host()->TransferDataFromWindow());
  const std::string word = kind.word;
  EXPECT_TRUE(log.Contains("Init " + word + " property error : #0001", wxLOG_Message))
      << log.AllText();
  EXPECT_TRUE(log.Contains("Get " + word + " property error : #0001", wxLOG_Message))
      << log.AllText();
  // Goes through every captured record, so a warning or an error logged beside the two expected
  // lines fails the test as well.
  for (const VQ::Test::LogRecord& r : log.records()) {
    EXPECT_EQ(r.level, wxLOG_Message) << r.text;
    EXPECT_FALSE(r.file.empty()) << "with its source location";
  }
  EXPECT_TRUE(ImageEvents().empty());
}

TEST_P(ButtonPanel, DefaultImagesShowAndGoBackUnchanged) {
  const PanelKind& kind = GetParam();
  // The folder is shared by the whole process. It is set only around Reset(), which takes the
  // default paths from it, and put back before the first assertion that could leave the test
  // early.
  const wxString previous = PublishFolders::GetButtonImageDir();
  PublishFolders::SetButtonImageDir(
      wxString::FromUTF8(VQ_VIEWER_RESOURCES_DIR "/Libraries/Image/Control Button"));
  ControlButtonSet set;
  set.Reset();
  PublishFolders::SetButtonImageDir(previous);
  const ControlButton& record = kind.record(set);
  // A copy, because the write-back further down goes into the very record that is being compared.
  const ButtonImages defaults = record.DefaultImagePath;
  ASSERT_FALSE(defaults.Normal.empty());
  auto* panel = MakePanel();
  kind.bind(panel, &set);
  ASSERT_TRUE(host()->TransferDataToWindow());
  EXPECT_EQ(Text(panel, Ids::kNormalImage), defaults.Normal);
  // An absolute path keeps working after the folder was put back; a relative one would not.
  EXPECT_TRUE(wxFileName(defaults.Normal).IsAbsolute()) << defaults.Normal;
  // The file must really be there, or the size below would be 0 x 0.
  ASSERT_TRUE(wxFileExists(defaults.Normal)) << defaults.Normal;
  ASSERT_TRUE(host()->TransferDataFromWindow());
  EXPECT_EQ(record.ButtonWidth, 32) << "the default pictures are 32 x 32";
  EXPECT_EQ(record.ButtonHeight, 32);
  EXPECT_EQ(record.DefaultImagePath.Normal, defaults.Normal);
  EXPECT_EQ(record.DefaultImagePath.Over, defaults.Over);
  EXPECT_EQ(record.DefaultImagePath.Down, defaults.Down);
}

// The lambda names each test after its row, as in All/ButtonPanel with the suffix Map. These names
// must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(All, ButtonPanel, ::testing::ValuesIn(kKinds),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
