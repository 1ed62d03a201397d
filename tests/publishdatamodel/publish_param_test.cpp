// The publish settings: defaults from the publish folders, the tree under "PublishParam", what
// stored texts read as, and the multi-resolution level rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "publish_fixtures.h"
#include "publishdatamodel/publish_param.h"
#include "support/temp_dir.h"
#include "xml/xmlnode.h"

namespace {

using PublishFixtures::PublishTree;
using PublishFixtures::WritePng;
using VQ::Xml::XmlNodePtr;

wxString U(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// Parses a stored tree for Read. A parse failure is recorded with the XML text, but the root is
// still returned, so the calling test goes on. The name of the root element does not matter to
// Read: the tests below use both VelquinConfig and C.
XmlNodePtr Tree(const std::string& xml) {
  XmlNodePtr root = VQ::Xml::NewElement();
  EXPECT_TRUE(root->Parse(U(xml))) << xml;
  return root;
}

// Writes the settings under a fresh root, so that two results can be compared as text without
// anything left over from an earlier write.
XmlNodePtr Written(const PublishParam& p) {
  XmlNodePtr root = VQ::Xml::NewElement();
  root->SetName("VelquinConfig");
  EXPECT_TRUE(p.Write(root));
  return root;
}

// Setting the viewer folder replaces the tool-bar folder as well, so a tool-bar folder of one's
// own has to be set after it, as here; in the other order it would be lost.
TEST(PublishFolders, TheViewerFolderAlsoSetsTheToolBarFolder) {
  PublishFolders::SetViewerResourceDir("/app/resource");
  EXPECT_EQ(PublishFolders::GetViewerResourceDir(), "/app/resource");
  EXPECT_EQ(PublishFolders::GetToolbarDir(), "/app/resource/flash/toolbar");
  PublishFolders::SetToolbarDir("/elsewhere");
  EXPECT_EQ(PublishFolders::GetToolbarDir(), "/elsewhere");
  PublishFolders::SetButtonImageDir("/app/Libraries/Image/Control Button");
  EXPECT_EQ(PublishFolders::GetButtonImageDir(), "/app/Libraries/Image/Control Button");
}

// The folder is set before ViewerResourcePaths is built, because the object takes its paths from
// the publish folders. The default loading bar in LoadingWndSettings follows the same folder.
TEST(PublishFolders, ViewerResourcePathsAreBuiltFromTheResourceFolder) {
  PublishFolders::SetViewerResourceDir("/D");
  const ViewerResourcePaths r;
  EXPECT_EQ(r.FlashViewerP, "/D/flash/flashviewerp.swf");
  EXPECT_EQ(r.SwfObjectScript, "/D/flash/swfobject.js");
  EXPECT_EQ(r.GoogleMapSwf, "/D/flash/map_google.swf");
  EXPECT_EQ(r.BingMapSwf, "/D/flash/map_bing.swf");
  EXPECT_EQ(r.BaiduMapSwf, "/D/flash/map_baidu.swf");
  EXPECT_EQ(r.Html5ScriptDir, "/D/html5/javascript");
  EXPECT_EQ(r.Html5LoadingImage, "/D/html5/scene_loading.gif");
  EXPECT_EQ(r.Html5ToolbarDir, "/D/html5/toolbar");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.MapCloseImages[i], wxString::Format("/D/map/map_close%d.png", i));
    EXPECT_EQ(r.MapMarkerImages[i], wxString::Format("/D/map/map_marker%d.png", i));
  }
  EXPECT_EQ(r.ReadmeFile, "/D/readme.html");
  EXPECT_EQ(LoadingWndSettings().CustomProBarFilePath, "/D/flash/loading/loading1.swf");
  // The folder is static and outlives this test, so it is cleared to keep /D out of the defaults
  // that later tests build.
  PublishFolders::SetViewerResourceDir("");
}

// Read succeeds on a root without a PublishParam node and changes nothing. The tree is made before
// the settings because the default output path and the loading-bar path come from the folders it
// sets.
TEST(PublishParam, AnEmptyTreeLeavesEveryDefault) {
  PublishTree tree;
  PublishParam p;
  ASSERT_TRUE(p.Read(VQ::Xml::NewElement()));
  const PublishFormatSettings& f = p.Format;
  EXPECT_FALSE(f.CombinedPage);
  EXPECT_TRUE(f.FlashVr);
  EXPECT_TRUE(f.html5);
  EXPECT_FALSE(f.Swf);
  EXPECT_EQ(f.FileName, "pano1");
  EXPECT_EQ(f.FilePath, U(tree.file("out")));
  EXPECT_TRUE(f.OpenFileAfterPub);
  EXPECT_FALSE(f.CreateAutoRun);
  const ViewerSettings& g = p.General;
  EXPECT_EQ(g.SoundFilePath, "");
  EXPECT_FALSE(g.SoundLoop);
  EXPECT_EQ(g.AutoPlayDirection, 1);
  EXPECT_EQ(g.PlaySpeed, 3);
  EXPECT_EQ(g.DragRotateDirection, 1);
  EXPECT_EQ(g.JpegCompressionValue, 90);
  EXPECT_FALSE(g.ViewerSizeUseSpecify);
  EXPECT_EQ(g.ViewerSizeWidth, 640);
  EXPECT_EQ(g.ViewerSizeHeight, 480);
  // Three groups of smallest, initial and largest value: pan at 0 to 2, tilt at 3 to 5, field of
  // view at 6 to 8. Other tests rely on these positions, for example PanMax at 2 and FovMax at 8.
  EXPECT_EQ(g.ViewParams, (std::vector<double>{-180, 0, 180, -90, 0, 90, 30, 75, 150}));
  const LoadingWndSettings& l = g.LoadingWndSettings;
  EXPECT_EQ(l.BackgroundColor, wxColour(255, 255, 255));
  EXPECT_EQ(l.BackgroundImgPath, "");
  EXPECT_EQ(l.ProgressBarType, 1);
  EXPECT_TRUE(l.IsDisplayProgress);
  EXPECT_EQ(l.ProgressBarContainerColor, wxColour(45, 91, 141));
  EXPECT_EQ(l.ProgressBarForeColor, wxColour(130, 170, 215));
  EXPECT_EQ(l.StandardProBarPosX, 0);
  EXPECT_EQ(l.StandardProBarPosY, 0);
  EXPECT_EQ(l.StandardProBarWidth, 200);
  EXPECT_EQ(l.StandardProBarHeight, 8);
  EXPECT_EQ(l.CustomProBarFilePath, U(tree.resource() + "/flash/loading/loading1.swf"));
  const FlashSettings& fl = p.Flash;
  EXPECT_FALSE(fl.InitLitPlanet);
  EXPECT_EQ(fl.LitPlanetDuration, 3);
  EXPECT_TRUE(fl.AutoResume);
  EXPECT_EQ(fl.ResumePlayTime, 3);
  EXPECT_FALSE(fl.MultiRes);
  EXPECT_EQ(fl.DragSpeed, 20);
  EXPECT_EQ(fl.WebLink, PublishParam::kDefaultWebLink);
  EXPECT_EQ(p.PanoWidth, 0);
  EXPECT_EQ(p.PanoHeight, 0);
  EXPECT_EQ(p.VersionText, "");
}

// Every stored member away from its default, with files for the paths that must exist.
void SetEveryMember(PublishParam& p, const PublishTree& tree) {
  p.Format.FlashVr = false;
  p.Format.html5 = false;
  p.Format.Swf = true;
  p.Format.FileName = "My Tour \xC3\xA9";
  p.Format.FilePath = "/tours/out";
  p.Format.OpenFileAfterPub = false;
  p.Format.CreateAutoRun = true;
  ViewerSettings& g = p.General;
  g.SoundFilePath = "/music/a b.mp3";
  g.SoundLoop = true;
  g.AutoPlayDirection = 0;
  g.PlaySpeed = 7;
  g.DragRotateDirection = 0;
  g.JpegCompressionValue = 75;
  g.ViewerSizeUseSpecify = true;
  g.ViewerSizeWidth = 1024;
  g.ViewerSizeHeight = 576;
  // These are compared exactly after a round trip. Doubles are stored with six significant digits,
  // as KeysSitWhereTheFileHasThem shows, so a longer value such as 116.3974 would come back
  // changed and fail the comparison.
  g.ViewParams = {-170.5, 1, 170, -80, 2, 80, 31, 74.25, 149};
  LoadingWndSettings& l = g.LoadingWndSettings;
  l.BackgroundColor = wxColour(12, 34, 56);
  l.BackgroundImgPath = "/img/bg.png";
  l.ProgressBarType = 2;
  l.IsDisplayProgress = false;
  l.ProgressBarContainerColor = wxColour(0, 0, 255);
  // Has an alpha below 255, so the round trip also shows that transparency is stored and not just
  // red, green and blue.
  l.ProgressBarForeColor = wxColour(1, 2, 3, 128);
  l.StandardProBarPosX = 11;
  l.StandardProBarPosY = 12;
  l.StandardProBarWidth = 300;
  l.StandardProBarHeight = 9;
  l.CustomProBarFilePath = "/bars/bar.swf";
  ControlButtonSet& b = g.ControlButtons;
  b.Toolbar.IsCreate = true;
  b.Toolbar.ButtonTicIndex = 6;
  b.Toolbar.DefaultOpenDir = "/open";
  b.Toolbar.ToolbarFile = U(tree.resource() + "/flash/toolbar/vqflashbar8-0.swf");
  // Every common member of every button, the switched state of all (only the sound button
  // stores it).
  const wxString other = U(tree.file("Control Button/print/print2.png"));
  int n = 0;
  // `n` runs from 1 for the print button to 5 for the map button, so each button gets values of
  // its own and a mix-up between two buttons shows. The map button ends with x = -5 and the print
  // button with height 40 + 1 = 41, which the round trip test checks as plain numbers.
  for (ControlButton* button : std::vector<ControlButton*>{&b.PrintBtn, &b.EmailBtn, &b.HelpBtn,
                                                           &b.SoundBtn, &b.MapBtn}) {
    ++n;
    button->IsCreate = true;
    button->ButtonPosX = -n;
    button->ButtonPosY = 2 * n;
    button->ButtonWidth = 30 + n;
    button->ButtonHeight = 40 + n;
    button->ButtonAnchorIndex = n;
    for (ButtonHint* hint : {&button->Hint, &button->SwitchedHint}) {
      // The ampersand has to be escaped in the XML and come back as a single character.
      hint->Text = wxString::Format("Hint & %d", n);
      hint->Font = VQ::Publish::MakeFont("DejaVu Sans", 10 + n, 91 + n % 2, 93 + n % 2);
      hint->TextColor = wxColour(n, 0, 0);
      hint->BorderColor = wxColour(0, n, 0);
      hint->BackgroundColor = wxColour(0, 0, n, 200);
    }
    for (ButtonImages* images : {&button->DefaultImagePath, &button->SwitchedImagePath}) {
      images->Over = other;
      images->Normal = other;
      images->Down = other;
    }
  }
  // Has to follow the loop, which would otherwise overwrite these values with "Hint & 5" and its
  // font. The weight 92 and style 93 are what the round trip test expects back as bold and italic.
  b.MapBtn.Hint.Text = "Map & more";
  b.MapBtn.Hint.Font = VQ::Publish::MakeFont("DejaVu Sans", 13, 92, 93);
  b.MapBtn.Hint.TextColor = wxColour(200, 0, 0);
  b.HelpBtn.SourceFile = other;
  b.MapBtn.ShowWindow.Height = 320;
  b.MapBtn.ShowWindow.Location = 5;
  b.MapBtn.MapSettings.Latitude = 49.0069;
  b.MapBtn.ShowWindow.Width = 500;
  b.MapBtn.MapSettings.APIKey = "KEY-1";
  b.MapBtn.MapSettings.Longitude = 8.4034;
  b.MapBtn.MapSettings.ZoomLevel = 9;
  b.MapBtn.MapSettings.MapType = 1;
  b.MapBtn.MapSettings.IsShowToolbar = false;
  b.MapBtn.MapSettings.MapName = "baidu";
  b.EmailBtn.EmailAddress = "tours@example.org";
  b.HelpBtn.SourceAnchor = 2;
  // Replaces the "Hint & 4" of the loop, so that the sound button's switched hint differs from its
  // normal one and reading one into the other would be noticed.
  b.SoundBtn.SwitchedHint.Text = "Stop";
  p.Flash.InitLitPlanet = true;
  p.Flash.LitPlanetDuration = 5;
  p.Flash.AutoResume = false;
  p.Flash.ResumePlayTime = 8;
  p.Flash.MultiRes = true;
  p.Flash.DragSpeed = 35;
  // Has to be an http or https address, since Read leaves the default in place for other links;
  // the & in the query tests the escaping.
  p.Flash.WebLink = "https://tours.example.org/a?b=1&c=2";
}

// Writes settings that differ from the defaults, reads them into a second object and compares the
// two. The last step writes the second object again and compares both trees as text, which also
// catches stored members without a check of their own, such as the map's latitude.
TEST(PublishParam, EveryStoredMemberComesBackAndTheRunTimeBlockIsUntouched) {
  PublishTree tree;
  PublishParam p;
  SetEveryMember(p, tree);
  p.Format.CombinedPage = true;  // kept in memory only
  // The source has 8000 and the target 123. Finding 123 after Read shows both that the source's
  // value did not travel through the file and that Read did not reset the target's to 0.
  p.PanoWidth = 8000;
  const XmlNodePtr root = Written(p);
  PublishParam back;
  back.PanoWidth = 123;
  back.PanoHeight = 45;
  back.CroppedHfov = 271;
  back.ProjectionKind = 3;
  back.VersionText = "1.2";
  ASSERT_TRUE(back.Read(root));
  // True in the source, yet false here, because Write leaves it out and the target keeps its
  // default.
  EXPECT_FALSE(back.Format.CombinedPage);
  EXPECT_EQ(back.PanoWidth, 123);
  EXPECT_EQ(back.PanoHeight, 45);
  EXPECT_EQ(back.CroppedHfov, 271);
  EXPECT_EQ(back.ProjectionKind, 3);
  EXPECT_EQ(back.VersionText, "1.2");

  const PublishFormatSettings &a = p.Format, &f = back.Format;
  EXPECT_EQ(f.FlashVr, a.FlashVr);
  EXPECT_EQ(f.html5, a.html5);
  EXPECT_EQ(f.Swf, a.Swf);
  EXPECT_EQ(f.FileName, a.FileName);
  EXPECT_EQ(f.FilePath, a.FilePath);
  EXPECT_EQ(f.OpenFileAfterPub, a.OpenFileAfterPub);
  EXPECT_EQ(f.CreateAutoRun, a.CreateAutoRun);
  const ViewerSettings &ga = p.General, &g = back.General;
  EXPECT_EQ(g.SoundFilePath, ga.SoundFilePath);
  EXPECT_EQ(g.SoundLoop, ga.SoundLoop);
  EXPECT_EQ(g.AutoPlayDirection, ga.AutoPlayDirection);
  EXPECT_EQ(g.PlaySpeed, ga.PlaySpeed);
  EXPECT_EQ(g.DragRotateDirection, ga.DragRotateDirection);
  EXPECT_EQ(g.JpegCompressionValue, ga.JpegCompressionValue);
  EXPECT_EQ(g.ViewerSizeUseSpecify, ga.ViewerSizeUseSpecify);
  EXPECT_EQ(g.ViewerSizeWidth, ga.ViewerSizeWidth);
  EXPECT_EQ(g.ViewerSizeHeight, ga.ViewerSizeHeight);
  EXPECT_EQ(g.ViewParams, ga.ViewParams);
  const LoadingWndSettings &la = ga.LoadingWndSettings, &l = g.LoadingWndSettings;
  EXPECT_EQ(l.BackgroundColor, la.BackgroundColor);
  EXPECT_EQ(l.BackgroundImgPath, la.BackgroundImgPath);
  EXPECT_EQ(l.ProgressBarType, la.ProgressBarType);
  EXPECT_EQ(l.IsDisplayProgress, la.IsDisplayProgress);
  EXPECT_EQ(l.ProgressBarContainerColor, la.ProgressBarContainerColor);
  EXPECT_EQ(l.ProgressBarForeColor, la.ProgressBarForeColor);
  EXPECT_EQ(l.StandardProBarPosX, la.StandardProBarPosX);
  EXPECT_EQ(l.StandardProBarPosY, la.StandardProBarPosY);
  EXPECT_EQ(l.StandardProBarWidth, la.StandardProBarWidth);
  EXPECT_EQ(l.StandardProBarHeight, la.StandardProBarHeight);
  EXPECT_EQ(l.CustomProBarFilePath, la.CustomProBarFilePath);
  // The buttons are checked by sample, each time with a value that belongs to one button or one
  // state; the text comparison at the end covers the rest of what is stored.
  const ControlButtonSet &ba = ga.ControlButtons, &b = g.ControlButtons;
  EXPECT_TRUE(b.Toolbar.IsCreate);
  EXPECT_EQ(b.Toolbar.ButtonTicIndex, 6);
  EXPECT_EQ(b.Toolbar.DefaultOpenDir, "/open");
  EXPECT_EQ(b.Toolbar.ToolbarFile, ba.Toolbar.ToolbarFile);
  EXPECT_TRUE(b.MapBtn.IsCreate);
  // Minus the map button's number in SetEveryMember, which also shows that a negative position
  // keeps its sign.
  EXPECT_EQ(b.MapBtn.ButtonPosX, -5);
  EXPECT_EQ(b.MapBtn.Hint.Text, "Map & more");
  EXPECT_EQ(b.MapBtn.Hint.Font.GetFaceName(), "DejaVu Sans");
  EXPECT_EQ(b.MapBtn.Hint.Font.GetPointSize(), 13);
  EXPECT_EQ(b.MapBtn.Hint.Font.GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_EQ(b.MapBtn.Hint.Font.GetStyle(), wxFONTSTYLE_ITALIC);
  EXPECT_EQ(b.MapBtn.Hint.TextColor, wxColour(200, 0, 0));
  EXPECT_EQ(b.MapBtn.DefaultImagePath.Normal, ba.MapBtn.DefaultImagePath.Normal);
  EXPECT_EQ(b.MapBtn.ShowWindow.Width, 500);
  EXPECT_EQ(b.MapBtn.MapSettings.APIKey, "KEY-1");
  EXPECT_EQ(b.MapBtn.MapSettings.Longitude, 8.4034);
  EXPECT_EQ(b.MapBtn.MapSettings.ZoomLevel, 9);
  EXPECT_EQ(b.MapBtn.MapSettings.MapType, 1);
  EXPECT_FALSE(b.MapBtn.MapSettings.IsShowToolbar);
  EXPECT_EQ(b.MapBtn.MapSettings.MapName, "baidu");
  EXPECT_EQ(b.EmailBtn.EmailAddress, "tours@example.org");
  EXPECT_EQ(b.HelpBtn.SourceAnchor, 2);
  EXPECT_EQ(b.SoundBtn.SwitchedHint.Text, "Stop");
  EXPECT_EQ(b.SoundBtn.SwitchedImagePath.Down, ba.SoundBtn.SwitchedImagePath.Down);
  EXPECT_EQ(b.HelpBtn.SourceFile, ba.HelpBtn.SourceFile);
  EXPECT_EQ(b.PrintBtn.ButtonHeight, 41);
  // The source held "Hint & 1" here, so the empty text shows that the switched state was not
  // written for this button.
  EXPECT_EQ(b.PrintBtn.SwitchedHint.Text, "") << "only the sound button stores its switched state";
  const FlashSettings &fa = p.Flash, &fl = back.Flash;
  EXPECT_EQ(fl.InitLitPlanet, fa.InitLitPlanet);
  EXPECT_EQ(fl.LitPlanetDuration, fa.LitPlanetDuration);
  EXPECT_EQ(fl.AutoResume, fa.AutoResume);
  EXPECT_EQ(fl.ResumePlayTime, fa.ResumePlayTime);
  EXPECT_EQ(fl.MultiRes, fa.MultiRes);
  EXPECT_EQ(fl.DragSpeed, fa.DragSpeed);
  EXPECT_EQ(fl.WebLink, fa.WebLink);
  // Written again, the tree is the same.
  EXPECT_EQ(Written(back)->ToString(), root->ToString());
}

// Fixes the paths and text forms of the stored file, which a plain round trip cannot do: if a key
// were renamed in both Write and Read, the round trip would still pass while existing files lost
// their values.
TEST(PublishParam, KeysSitWhereTheFileHasThem) {
  PublishTree tree;
  PublishParam p;
  p.General.ViewParams[0] = 116.3974;
  p.General.ControlButtons.Toolbar.ToolbarFile = "/t/bar.swf";
  const XmlNodePtr root = Written(p);
  // Six significant digits are kept, so the 116.3974 set above loses its last digit.
  EXPECT_EQ(VQ::Xml::GetString("PublishParam/General/PanMin", root), "116.397");
  EXPECT_EQ(VQ::Xml::GetString("PublishParam/General/PanMax", root), "180");
  // The ControlButtons level occurs twice in the stored path. The lookup after this one, with a
  // single level, has to fall back to its default "none".
  EXPECT_EQ(VQ::Xml::GetString("PublishParam/General/ControlButtons/ControlButtons/Toolbar/"
                               "ToolbarFile", root),
            "/t/bar.swf");
  EXPECT_EQ(VQ::Xml::GetString("PublishParam/General/ControlButtons/Toolbar/ToolbarFile", "none",
                               root),
            "none");
  // A colour that has a name is written by that name; the container colour below has none and is
  // written as rgb.
  EXPECT_EQ(VQ::Xml::GetString("PublishParam/General/LoadingWndSettings/BackgroundColor", root),
            "white");
  EXPECT_EQ(VQ::Xml::GetString("PublishParam/General/LoadingWndSettings/"
                               "ProgressBarContainerColor", root),
            "rgb(45, 91, 141)");
  EXPECT_EQ(VQ::Xml::GetString("PublishParam/Format/Swf", root), "false");
  EXPECT_EQ(VQ::Xml::GetString("PublishParam/Flash/WebLink", root), PublishParam::kDefaultWebLink);
  VQ::Xml::XmlNodePtr found;
  // Neither the in-memory page flag nor the panorama size may get a node, since a stored value
  // would be taken for a setting.
  EXPECT_FALSE(VQ::Xml::FindNode(root, "PublishParam/Format/CombinedPage", found));
  EXPECT_FALSE(VQ::Xml::FindNode(root, "PublishParam/PanoWidth", found));
}

// Each case puts a fragment inside PublishParam, reads it into fresh settings and runs its own
// check, so no value carries over from one case to the next.
TEST(PublishParam, StoredTextsReadAsTheirTypesDefine) {
  PublishTree tree;
  struct Case {
    const char* name;
    const char* xml;
    std::function<void(const PublishParam&)> check;
  };
  const Case cases[] = {
      {"CapitalTrueIsFalse", R"x(<Format Swf="True" FlashVr="True"/>)x",
       [](const PublishParam& p) {
         // Only the exact text "true" is shown to count as true. FlashVr is the telling member
         // here: its default is true, so false means that the unknown text was read as a value and
         // not skipped. Swf is false by default and would look the same either way.
         EXPECT_FALSE(p.Format.Swf);
         EXPECT_FALSE(p.Format.FlashVr);
       }},
      {"OneIsFalse", R"x(<Format Swf="1"/>)x",
       [](const PublishParam& p) { EXPECT_FALSE(p.Format.Swf); }},
      {"TrueIsTrue", R"x(<Format Swf="true"/>)x",
       [](const PublishParam& p) { EXPECT_TRUE(p.Format.Swf); }},
      {"LeadingNumber", R"x(<General ViewerSizeWidth="800px" ViewerSizeHeight=" -5x"/>)x",
       [](const PublishParam& p) {
         // The number at the start is used and the rest ignored, with leading space and a minus
         // sign allowed: "800px" gives 800 and " -5x" gives -5. Read does not limit the size to
         // positive values.
         EXPECT_EQ(p.General.ViewerSizeWidth, 800);
         EXPECT_EQ(p.General.ViewerSizeHeight, -5);
       }},
      {"NoNumberIsZero", R"x(<General ViewerSizeWidth="wide" PanMin="left"/>)x",
       [](const PublishParam& p) {
         // Text without a number gives 0 and not the default, which would be 640 for the width and
         // -180 for the pan.
         EXPECT_EQ(p.General.ViewerSizeWidth, 0);
         EXPECT_EQ(p.General.ViewParams[0], 0.0);
       }},
      {"DoublesWithAPoint", R"x(<General PanMin="-170.25" FovMax="116.397"/>)x",
       [](const PublishParam& p) {
         EXPECT_EQ(p.General.ViewParams[0], -170.25);
         EXPECT_EQ(p.General.ViewParams[8], 116.397);
       }},
      {"RgbColour", R"x(<General><LoadingWndSettings BackgroundColor="rgb(0, 0, 255)"/></General>)x",
       [](const PublishParam& p) {
         EXPECT_EQ(p.General.LoadingWndSettings.BackgroundColor, wxColour(0, 0, 255));
       }},
      {"HexColour", R"x(<General><LoadingWndSettings BackgroundColor="#0000FF"/></General>)x",
       [](const PublishParam& p) {
         EXPECT_EQ(p.General.LoadingWndSettings.BackgroundColor, wxColour(0, 0, 255));
       }},
      {"UnparsedColourIsKept",
       R"x(<General><LoadingWndSettings BackgroundColor="bluish" ProgressBarForeColor=""/></General>)x",
       [](const PublishParam& p) {
         // Colours behave differently from numbers and booleans: a text that cannot be parsed, or
         // an empty one, leaves the default in place.
         EXPECT_EQ(p.General.LoadingWndSettings.BackgroundColor, wxColour(255, 255, 255));
         EXPECT_EQ(p.General.LoadingWndSettings.ProgressBarForeColor, wxColour(130, 170, 215));
       }},
      {"WebAddressIsTaken", R"x(<Flash WebLink="http://tours.example.org/x?a=1&amp;b=2"/>)x",
       [](const PublishParam& p) {
         // The parser turns &amp; into a plain & before the address is checked and stored.
         EXPECT_EQ(p.Flash.WebLink, "http://tours.example.org/x?a=1&b=2");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PublishParam p;
    ASSERT_TRUE(p.Read(Tree(std::string("<VelquinConfig><PublishParam>") + c.xml +
                            "</PublishParam></VelquinConfig>")));
    c.check(p);
  }
}

// The rejected links cover a script, a missing scheme, another scheme, a scheme without a host and
// an empty text. In each case the default link stays, so a published tour does not end up with the
// rejected one.
TEST(PublishParam, AWebLinkThatIsNoWebAddressIsNotTaken) {
  for (const char* link : {"javascript:alert(1)", "www.example.org", "ftp://files.example.org/",
                           "http://", ""}) {
    SCOPED_TRACE(link);
    PublishParam p;
    ASSERT_TRUE(p.Read(Tree(std::string("<C><PublishParam><Flash WebLink=\"") + link +
                            "\"/></PublishParam></C>")));
    EXPECT_EQ(p.Flash.WebLink, PublishParam::kDefaultWebLink);
  }
}

// The name becomes a folder under the output path, so separators, a leading dot, two dots in a row
// and control characters are refused, and the whole name is replaced by pano1 instead of being
// repaired. A single dot inside the name is fine, as "a.b" shows.
TEST(PublishParam, ATourNameThatCouldLeaveTheOutputFolderReadsAsTheDefault) {
  struct Case {
    const char* stored;
    const char* read;
  };
  const Case cases[] = {
      {"Lake tour \xC3\xA9t\xC3\xA9 (2)", "Lake tour \xC3\xA9t\xC3\xA9 (2)"},
      {"a.b", "a.b"},
      {"../escape", "pano1"},
      {"sub/dir", "pano1"},
      {"back\\slash", "pano1"},
      {".hidden", "pano1"},
      {"..", "pano1"},
      {"two..dots", "pano1"},
      {"line&#10;break", "pano1"},
      {"tab&#9;name", "pano1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    PublishParam p;
    // The line break and tab are given as character references, because an XML parser may turn the
    // raw characters in an attribute into spaces, and then no control character would reach the
    // name check.
    ASSERT_TRUE(p.Read(Tree(std::string("<C><PublishParam><Format FileName=\"") + c.stored +
                            "\"/></PublishParam></C>")));
    // Compared as UTF-8 bytes, so the accented name does not depend on the locale.
    EXPECT_EQ(p.Format.FileName.utf8_string(), c.read);
  }
  EXPECT_TRUE(PublishFormatSettings::IsValidFileName("pano1"));
  // U+0085 is a control character outside ASCII, so a check that looks only below 0x20 would let
  // it through.
  EXPECT_FALSE(PublishFormatSettings::IsValidFileName(wxString("a") + wxUniChar(0x85) + "b"));
}

// A list that is too short is filled up with the defaults of the missing positions. Here 1, 2 and
// 3 stay as the pan values, while tilt and field of view are written as -90, 0, 90 and 30, 75,
// 150.
TEST(PublishParam, ViewValuesAreWrittenAndReadAsNineEntries) {
  PublishParam p;
  p.General.ViewParams = {1, 2, 3};  // a damaged preset
  const XmlNodePtr root = Written(p);
  EXPECT_EQ(VQ::Xml::GetString("PublishParam/General/TilIni", root), "0");
  EXPECT_EQ(VQ::Xml::GetString("PublishParam/General/PanMax", root), "3");
  PublishParam back;
  // Starts with a single entry, so Read also has to bring a short target list up to nine; the 9 is
  // replaced by the stored 1.
  back.General.ViewParams = {9};
  ASSERT_TRUE(back.Read(root));
  EXPECT_EQ(back.General.ViewParams, (std::vector<double>{1, 2, 3, -90, 0, 90, 30, 75, 150}));
}

// Reset restores the stored settings only. The panorama's size and projection describe the image
// at hand, so losing them would leave the level calculations without input.
TEST(PublishParam, ResetKeepsTheRunTimeBlock) {
  PublishParam p;
  p.PanoWidth = 4000;
  p.ProjectionKind = 1;
  p.Format.FileName = "x";
  p.General.PlaySpeed = 9;
  p.Flash.DragSpeed = 1;
  p.Reset();
  EXPECT_EQ(p.Format.FileName, "pano1");
  EXPECT_EQ(p.General.PlaySpeed, 3);
  EXPECT_EQ(p.Flash.DragSpeed, 20);
  EXPECT_EQ(p.PanoWidth, 4000);
  EXPECT_EQ(p.ProjectionKind, 1);
}

// The rows sit on both sides of the steps. Kinds 1 and 2 use width / pi as the side, so 1806 gives
// about 574.9 and 1810 about 576.1; the other kinds use the height. Above 3000 the level is
// log2(side / 512) + 3.5 cut to a whole number: 3001 gives 6.05, so 6, and 5793 just reaches 7. A
// height of 0 gives 1 level and never gets to the logarithm.
TEST(PublishParam, MultiResolutionLevels) {
  struct Case {
    int kind, width, height, levels;
  };
  const Case cases[] = {
      {2, 1806, 903, 1},     // side 575
      {2, 1810, 905, 2},     // side 576
      {1, 1806, 300, 1},     // cylinders count their width too
      {3, 18000, 3000, 5},   // cubes count their height
      {3, 18006, 3001, 6},
      {5, 100, 2251, 5},     // as does any other kind
      {3, 1, 1150, 2},
      {3, 1, 1151, 3},
      {3, 1, 1700, 3},
      {3, 1, 1701, 4},
      {3, 1, 4096, 6},       // log2(8) + 3.5 = 6.5
      {3, 1, 5792, 6},
      {3, 1, 5793, 7},
      {3, 1, 0, 1},
      {2, 12868, 6434, 6},   // side 4096.4 truncated
  };
  for (const Case& c : cases) {
    PublishParam p;
    p.PanoWidth = c.width;
    p.PanoHeight = c.height;
    EXPECT_EQ(p.GetMultiResLevels(c.kind), c.levels)
        << "kind " << c.kind << ", " << c.width << " x " << c.height;
  }
  EXPECT_EQ(PublishParam::GetTileSize(), 512);
}

// Without MultiRes a panorama needs a full width above 10000, and exactly 10000 still gives -1.
// For kind 3 that width is the height times pi, not the stored width: 3183 gives about 9999.7 and
// 3184 about 10002.8, although both images are over 19000 wide. In the last row the height of 1000
// would give 2 levels, so the 6 shows that kind 1 goes by its width.
TEST(PublishParam, TileLevelsOnlyForLargePanoramasOrWhenAsked) {
  struct Case {
    int kind, width, height;
    bool multi_res;
    int levels;
  };
  const Case cases[] = {
      {2, 10000, 5000, false, -1},
      {2, 10001, 5000, false, 6},   // side 3183
      {2, 4000, 2000, false, -1},
      {2, 4000, 2000, true, 3},     // side 1273
      {3, 19098, 3183, false, -1},  // 3183 x pi stays below 10000
      {3, 19104, 3184, false, 6},
      {1, 12000, 1000, false, 6},   // side 3820
  };
  for (const Case& c : cases) {
    PublishParam p;
    // GetTileLevels takes no argument and reads the kind from the settings, unlike
    // GetMultiResLevels, which is passed it.
    p.ProjectionKind = c.kind;
    p.PanoWidth = c.width;
    p.PanoHeight = c.height;
    p.Flash.MultiRes = c.multi_res;
    EXPECT_EQ(p.GetTileLevels(), c.levels) << "kind " << c.kind << ", " << c.width << " x "
                                           << c.height << (c.multi_res ? ", MultiRes" : "");
  }
}

}  // namespace
