// The tool bar and the five control buttons: defaults per kind, their elements in the settings
// tree, and images that fall back to the kind's defaults.
#include <gtest/gtest.h>

#include <string>

#include "publish_fixtures.h"
#include "publishdatamodel/control_buttons.h"
#include "publishdatamodel/publish_param.h"
#include "support/temp_dir.h"
#include "xml/xmlnode.h"

namespace {

using PublishFixtures::PublishTree;
using PublishFixtures::WritePng;
using VQ::Xml::XmlNodePtr;

wxString U(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// The paths used in these tests start below this element, so its own name does not appear in them.
XmlNodePtr Root() {
  XmlNodePtr root = VQ::Xml::NewElement();
  root->SetName("VelquinConfig");
  return root;
}

// Asks only whether the path exists, which tells a missing element from one with empty text.
bool Has(const XmlNodePtr& root, const wxString& path) {
  XmlNodePtr found;
  return VQ::Xml::FindNode(root, path, found);
}

TEST(ControlButtons, EachKindHasItsDefaultImagesAndOwnMembers) {
  // The folder is shared by all buttons and is set before the set is built, because the default
  // paths begin with it.
  PublishFolders::SetButtonImageDir("/B");
  const ControlButtonSet set;
  struct Case {
    const ControlButton* button;
    const char* folder;
    const char* stem;
    int toggle;
  };
  const Case cases[] = {{&set.PrintBtn, "print", "print", 0},
                        {&set.EmailBtn, "email", "email", 0},
                        {&set.HelpBtn, "help", "help", 0},
                        {&set.SoundBtn, "start", "start", 1},
                        {&set.MapBtn, "googlemap", "googlemap", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem);
    // Folder and stem form the start of the path, and the digits 1, 2 and 3 stand for Normal, Over
    // and Down: the sound button's Over image is /B/start/start2.png.
    const wxString base = wxString("/B/") + c.folder + "/" + c.stem;
    EXPECT_EQ(c.button->DefaultImagePath.Normal, base + "1.png");
    EXPECT_EQ(c.button->DefaultImagePath.Over, base + "2.png");
    EXPECT_EQ(c.button->DefaultImagePath.Down, base + "3.png");
    EXPECT_EQ(c.button->GetToggleFlag(), c.toggle);
    EXPECT_FALSE(c.button->IsCreate);
    EXPECT_EQ(c.button->ButtonAnchorIndex, 7);
    EXPECT_EQ(c.button->Hint.Font.GetFaceName(), "Arial");
    EXPECT_EQ(c.button->Hint.Font.GetPointSize(), 10);
    EXPECT_EQ(c.button->Hint.TextColor, wxColour(0, 0, 0));
    EXPECT_EQ(c.button->Hint.BackgroundColor, wxColour(255, 255, 255));
  }
  // The sound button is the one with toggle flag 1, and its second state takes its images from the
  // stop folder. The print button, with flag 0, has an empty path there.
  EXPECT_EQ(set.SoundBtn.SwitchedImagePath.Normal, "/B/stop/stop1.png");
  EXPECT_EQ(set.SoundBtn.SwitchedImagePath.Down, "/B/stop/stop3.png");
  EXPECT_EQ(set.PrintBtn.SwitchedImagePath.Normal, "");
  EXPECT_EQ(set.HelpBtn.SourceAnchor, 4);
  const ControlBtnMap& map = set.MapBtn;
  EXPECT_EQ(map.ShowWindow.Width, 400);
  EXPECT_EQ(map.ShowWindow.Height, 300);
  EXPECT_EQ(map.ShowWindow.Location, 0);
  EXPECT_EQ(map.MapSettings.APIKey, "Enter your maps API key");
  EXPECT_EQ(map.MapSettings.Longitude, 116.397);
  EXPECT_EQ(map.MapSettings.Latitude, 39.917);
  EXPECT_EQ(map.MapSettings.ZoomLevel, 14);
  EXPECT_EQ(map.MapSettings.MapType, 0);
  EXPECT_TRUE(map.MapSettings.IsShowToolbar);
  EXPECT_EQ(map.MapSettings.MapName, "google");
  EXPECT_FALSE(set.Toolbar.IsCreate);
  EXPECT_EQ(set.Toolbar.ButtonTicIndex, 7);
  // Set again so that /B does not carry over into tests that run later in the same process.
  PublishFolders::SetButtonImageDir("");
}

TEST(ControlButtons, AFreshButtonStoresItsHintAsTheFileHasIt) {
  const XmlNodePtr root = Root();
  ASSERT_TRUE(ControlBtnPrint().Write(root, "B"));
  EXPECT_EQ(VQ::Xml::GetString("B/Hint/FontFaceName", root), "Arial");
  EXPECT_EQ(VQ::Xml::GetString("B/Hint/FontSize", root), "10");
  // IsBold and IsItalic hold numeric codes, not true or false, and 90 is the normal value of both.
  // The tests below use 91 for light, 92 for bold, 93 for italic and 94 for slant.
  EXPECT_EQ(VQ::Xml::GetString("B/Hint/IsBold", root), "90");
  EXPECT_EQ(VQ::Xml::GetString("B/Hint/IsItalic", root), "90");
  EXPECT_EQ(VQ::Xml::GetString("B/Hint/TextColor", root), "black");
  EXPECT_EQ(VQ::Xml::GetString("B/Hint/BorderColor", root), "black");
  EXPECT_EQ(VQ::Xml::GetString("B/Hint/BackgroundColor", root), "white");
  EXPECT_EQ(VQ::Xml::GetString("B/ButtonAnchorIndex", root), "7");
  ControlBtnPrint coloured;
  // Black and white are stored by name, while this colour is stored as rgb(...). A reader of the
  // settings has to accept both forms.
  coloured.Hint.BorderColor = wxColour(45, 91, 141);
  const XmlNodePtr again = Root();
  coloured.Write(again, "B");
  EXPECT_EQ(VQ::Xml::GetString("B/Hint/BorderColor", again), "rgb(45, 91, 141)");
}

TEST(ControlButtons, TheSoundButtonKeepsItsSwitchedStateThePrintButtonHasNone) {
  PublishTree tree;
  ControlBtnSound sound;
  sound.SwitchedHint.Text = "Pause the music";
  // The last two arguments are the stored codes for weight and style, 91 and 94, and they must
  // come back as light and slant.
  sound.SwitchedHint.Font = VQ::Publish::MakeFont("DejaVu Serif", 14, 91, 94);
  sound.SwitchedHint.TextColor = wxColour(10, 20, 30);
  sound.SwitchedHint.BorderColor = wxColour(0, 0, 255);
  // The alpha of 128 has to survive the text form as well, so a translucent colour belongs in this
  // round trip.
  sound.SwitchedHint.BackgroundColor = wxColour(1, 2, 3, 128);
  const std::string stop = tree.file("stop.png");
  // The image must really exist, because Read replaces the path of a missing file with the
  // default. Normal was left alone and therefore comes back as stop1.png.
  ASSERT_TRUE(WritePng(stop, 8, 8));
  sound.SwitchedImagePath.Over = U(stop);
  const XmlNodePtr root = Root();
  ASSERT_TRUE(sound.Write(root, "S"));
  EXPECT_EQ(VQ::Xml::GetString("S/SwitchedHint/IsBold", root), "91");
  EXPECT_EQ(VQ::Xml::GetString("S/SwitchedHint/IsItalic", root), "94");
  ControlBtnSound back;
  ASSERT_TRUE(back.Read(root, "S"));
  EXPECT_EQ(back.SwitchedHint.Text, "Pause the music");
  EXPECT_EQ(back.SwitchedHint.Font.GetFaceName(), "DejaVu Serif");
  EXPECT_EQ(back.SwitchedHint.Font.GetPointSize(), 14);
  EXPECT_EQ(back.SwitchedHint.Font.GetWeight(), wxFONTWEIGHT_LIGHT);
  EXPECT_EQ(back.SwitchedHint.Font.GetStyle(), wxFONTSTYLE_SLANT);
  EXPECT_EQ(back.SwitchedHint.TextColor, wxColour(10, 20, 30));
  EXPECT_EQ(back.SwitchedHint.BorderColor, wxColour(0, 0, 255));
  EXPECT_EQ(back.SwitchedHint.BackgroundColor, wxColour(1, 2, 3, 128));
  EXPECT_EQ(back.SwitchedImagePath.Over, U(stop));
  EXPECT_EQ(back.SwitchedImagePath.Normal, U(tree.buttons() + "/stop/stop1.png"));

  ControlBtnPrint print;
  const XmlNodePtr printed = Root();
  ASSERT_TRUE(print.Write(printed, "P"));
  // The whole elements must be absent, not merely empty: a button without a switched state writes
  // nothing for it.
  EXPECT_FALSE(Has(printed, "P/SwitchedHint"));
  EXPECT_FALSE(Has(printed, "P/SwitchedImagePath"));
  // The sound button's switched elements put under a print button are not read.
  ASSERT_TRUE(sound.Write(printed, "P2"));
  ControlBtnPrint other;
  ASSERT_TRUE(other.Read(printed, "P2"));
  EXPECT_EQ(other.SwitchedHint.Text, "");
  EXPECT_EQ(other.SwitchedImagePath.Over, "");
}

TEST(ControlButtons, StoredCodesAndTextsReadAsDefined) {
  // Each attribute here tests one reading rule, mostly with values that are malformed or out of
  // range. M and N differ in which element carries the zoom level, and W holds font numbers
  // outside the stored codes.
  const char* xml = R"(<C><B IsCreate="True" ButtonPosX="12px" ButtonAnchorIndex="x">
      <Hint Text="Print &amp; go" FontFaceName="No Such Face" FontSize="0" IsBold="92" IsItalic="93"
            TextColor="#FF0000" BorderColor="bluish"/></B>
      <M><MapSettings ZoomLevel="3" APIKey="K" Longitude="8.40341"/><MapSettigns ZoomLevel="11"/></M>
      <N><MapSettings ZoomLevel="3"/></N>
      <W><Hint IsBold="400" IsItalic="700"/></W></C>)";
  const XmlNodePtr root = VQ::Xml::NewElement();
  ASSERT_TRUE(root->Parse(xml));
  ControlBtnPrint b;
  ASSERT_TRUE(b.Read(root, "B"));
  // The spelling matters: "True" with a capital reads as false, while the tool bar test below
  // reads "true" as true.
  EXPECT_FALSE(b.IsCreate);
  // A number is taken from the leading digits, so "12px" gives 12. Text without digits gives 0 and
  // does not keep the default, which for ButtonAnchorIndex would be 7.
  EXPECT_EQ(b.ButtonPosX, 12);
  EXPECT_EQ(b.ButtonAnchorIndex, 0);
  EXPECT_EQ(b.Hint.Text, "Print & go");
  EXPECT_EQ(b.Hint.Font.GetFaceName(), "No Such Face");
  EXPECT_EQ(b.Hint.Font.GetPointSize(), 10) << "a size of 0 keeps the size";
  EXPECT_EQ(b.Hint.Font.GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_EQ(b.Hint.Font.GetStyle(), wxFONTSTYLE_ITALIC);
  EXPECT_EQ(b.Hint.TextColor, wxColour(255, 0, 0));
  // An unknown colour name ends up black, which is also the default border colour.
  EXPECT_EQ(b.Hint.BorderColor, wxColour(0, 0, 0));
  ControlBtnMap m;
  ASSERT_TRUE(m.Read(root, "M"));
  EXPECT_EQ(m.MapSettings.ZoomLevel, 11) << "read from the misspelt element only";
  EXPECT_EQ(m.MapSettings.APIKey, "K");
  EXPECT_EQ(m.MapSettings.Longitude, 8.40341);
  ControlBtnMap n;
  ASSERT_TRUE(n.Read(root, "N"));
  // The 3 stored under MapSettings is ignored, so the default of 14 stays.
  EXPECT_EQ(n.MapSettings.ZoomLevel, 14);
  const XmlNodePtr out = Root();
  // Writing uses the same element for the zoom level as reading does, and the other map values go
  // under MapSettings. Changing the name on one side alone would lose the zoom level between a
  // save and a load.
  m.Write(out, "M");
  EXPECT_EQ(VQ::Xml::GetString("M/MapSettigns/ZoomLevel", out), "11");
  EXPECT_FALSE(Has(out, "M/MapSettings/ZoomLevel"));
  EXPECT_EQ(VQ::Xml::GetString("M/MapSettings/Longitude", out), "8.40341");
  ControlBtnEmail w;
  ASSERT_TRUE(w.Read(root, "W"));
  EXPECT_EQ(w.Hint.Font.GetWeight(), wxFONTWEIGHT_NORMAL) << "400 is no stored code";
  EXPECT_EQ(w.Hint.Font.GetStyle(), wxFONTSTYLE_NORMAL);
}

TEST(ControlButtons, MissingImagesFallBackToTheKindsDefaults) {
  PublishTree tree;
  const std::string mine = tree.file("mine.png");
  ASSERT_TRUE(WritePng(mine, 30, 20));
  // The three print images cover a path to a missing file, a path to an existing file and an empty
  // path. The first and the last get the default for their own state, print1.png and print3.png.
  const XmlNodePtr root = VQ::Xml::NewElement();
  ASSERT_TRUE(root->Parse(U("<C><P><DefaultImagePath Normal=\"/gone/print.png\" Over=\"" + mine +
                            "\" Down=\"\"/></P>"
                            "<H SourceFile=\"/gone/help.png\"/><H2 SourceFile=\"" + mine + "\"/>"
                            "<S><SwitchedImagePath Normal=\"/gone/stop.png\"/></S></C>")));
  ControlBtnPrint p;
  ASSERT_TRUE(p.Read(root, "P"));
  EXPECT_EQ(p.DefaultImagePath.Normal, U(tree.buttons() + "/print/print1.png"));
  EXPECT_EQ(p.DefaultImagePath.Over, U(mine)) << "an existing file stays";
  EXPECT_EQ(p.DefaultImagePath.Down, U(tree.buttons() + "/print/print3.png"));
  ControlBtnHelp h;
  ASSERT_TRUE(h.Read(root, "H"));
  // A help file has no default to fall back to, so a missing one leaves an empty path.
  EXPECT_EQ(h.SourceFile, "");
  ControlBtnHelp h2;
  ASSERT_TRUE(h2.Read(root, "H2"));
  EXPECT_EQ(h2.SourceFile, U(mine));
  ControlBtnSound s;
  ASSERT_TRUE(s.Read(root, "S"));
  EXPECT_EQ(s.SwitchedImagePath.Normal, U(tree.buttons() + "/stop/stop1.png"));
  // Defaults that are missing themselves stay in place.
  PublishFolders::SetButtonImageDir("/no/such/folder");
  ControlBtnEmail e;
  e.DefaultImagePath.Normal = U(mine);
  e.DefaultImagePath.Over = "/gone/x.png";
  // Called directly here, without a Read before it. The replacement is not checked for existence:
  // Over becomes email2.png below a folder that does not exist.
  e.FillMissingImages();
  EXPECT_EQ(e.DefaultImagePath.Normal, U(mine));
  EXPECT_EQ(e.DefaultImagePath.Over, "/no/such/folder/email/email2.png");
}

TEST(ControlButtons, AMissingToolBarFileSwitchesTheToolBarOff) {
  PublishTree tree;
  const XmlNodePtr root = VQ::Xml::NewElement();
  // This file has to be present in the fixture's resource folder, since the second tool bar stays
  // on because of it.
  const std::string bar = tree.resource() + "/flash/toolbar/vqflashbar8-0.swf";
  ASSERT_TRUE(root->Parse(U("<C><T IsCreate=\"true\" ToolbarFile=\"/gone/bar.swf\" "
                            "ButtonTicIndex=\"8\"/><U IsCreate=\"true\" ToolbarFile=\"" + bar +
                            "\"/></C>")));
  ToolbarSettings t;
  ASSERT_TRUE(t.Read(root, "T"));
  // Unlike a button image, a missing tool bar file is not replaced by the default, even though
  // that default exists. The path is emptied and the bar switched off, while other values such as
  // the index 8 are still read.
  EXPECT_FALSE(t.IsCreate);
  EXPECT_EQ(t.ToolbarFile, "");
  EXPECT_EQ(t.ButtonTicIndex, 8);
  ToolbarSettings u;
  ASSERT_TRUE(u.Read(root, "U"));
  EXPECT_TRUE(u.IsCreate);
  EXPECT_EQ(u.ToolbarFile, U(bar));
  EXPECT_EQ(ToolbarSettings().ToolbarFile, U(bar)) << "the default names the tool-bar folder";
}

TEST(ControlButtons, TheSetWritesBelowASecondControlButtonsElement) {
  PublishTree tree;
  ControlButtonSet set;
  set.EmailBtn.EmailAddress = "a@example.org";
  // 1 differs from the default of 4, so finding it again proves that the value came from the tree.
  set.HelpBtn.SourceAnchor = 1;
  const XmlNodePtr root = Root();
  // Write adds a ControlButtons level of its own below the path it is given. Read takes the same
  // outer path, so callers must not pass the inner one.
  ASSERT_TRUE(set.Write(root, "G/ControlButtons"));
  for (const char* element : {"Toolbar", "PrintBtn", "EmailBtn", "HelpBtn", "SoundBtn", "MapBtn"}) {
    EXPECT_TRUE(Has(root, wxString("G/ControlButtons/ControlButtons/") + element)) << element;
  }
  EXPECT_EQ(VQ::Xml::GetString("G/ControlButtons/ControlButtons/EmailBtn/EmailAddress", root),
            "a@example.org");
  ControlButtonSet back;
  ASSERT_TRUE(back.Read(root, "G/ControlButtons"));
  EXPECT_EQ(back.EmailBtn.EmailAddress, "a@example.org");
  EXPECT_EQ(back.HelpBtn.SourceAnchor, 1);
  // Reset works on the loaded object itself and brings back the values of a fresh set, such as 4
  // for the help button's anchor.
  back.Reset();
  EXPECT_EQ(back.EmailBtn.EmailAddress, "");
  EXPECT_EQ(back.HelpBtn.SourceAnchor, 4);
}

}  // namespace
