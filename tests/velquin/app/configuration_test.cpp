// The settings object: defaults, the file's exact layout, what reading keeps and changes, and a
// file that is damaged or cannot be written.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/stdpaths.h>

#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "support/log_capture.h"
#include "support/python.h"
#include "velquin/app/configuration.h"
#include "xml/xmlnode.h"

namespace {

using VQ::Test::Fill;
using VQ::Test::LogCapture;
using VQ::Test::ReadFileText;
using VQ::Test::WriteFileText;

// Runs the settings object inside AppWorld's private folders. Configuration is one object for the
// whole process and saves itself when destroyed, once it is bound to a file, so the tests have to
// mind when it is destroyed as much as when it is loaded.
class Settings : public VQ::Test::AppWorld {
 protected:
  void SetUp() override {
    // An object left by an earlier test would still be bound to that test's folder.
    ASSERT_FALSE(Configuration::Exists());
    // As at start-up: the publish folders before the settings.
    VelquinApp::OnInitResourcePaths();
  }
  // This runs before AppWorld's destructor, so the save on destruction still finds the temporary
  // folder and the test's environment in place.
  void TearDown() override { Configuration::DestroyInstance(); }

  std::string path() const { return user_data() + "/sk7Config.xml"; }
  // The -p matters: the settings code makes only the last level itself, and the level above is
  // missing in a fresh AppWorld.
  void MakeDataFolder() const { std::system(("mkdir -p '" + user_data() + "'").c_str()); }
  // A fresh object bound to the settings file (the way start-up binds it).
  Configuration* Load() {
    // Destroying the old object first saves its members to its file, so a change made without
    // SaveConfig is what the new object reads. Pointers from an earlier Load or Instance dangle
    // from here on.
    Configuration::DestroyInstance();
    Configuration* c = Configuration::Instance();
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. A failed load is recorded and the test carries on.
    EXPECT_TRUE(c->Initalize(wxString::FromUTF8(path().c_str())));
    return c;
  }
  // Asked of wxWidgets at run time, since the answer depends on the user's environment and cannot
  // be written into the expected text.
  std::string docs() const { return wxStandardPaths::Get().GetDocumentsDir().utf8_string(); }
  // The values for the {DATA}, {APP}, {HOME} and {DOCS} marks in the expected texts, which differ
  // from run to run because the folders are temporary.
  std::vector<std::pair<std::string, std::string>> Places() const {
    return {{"DATA", user_data()}, {"APP", app()}, {"HOME", home()}, {"DOCS", docs()}};
  }
  // Parses the file afresh without going through Configuration, so a check sees what was stored
  // and not what the object still remembers.
  VQ::Xml::XmlNodePtr Written() const {
    VQ::Xml::XmlNodePtr root = VQ::Xml::NewElement();
    EXPECT_TRUE(VQ::Xml::LoadFromFile(root, wxString::FromUTF8(path().c_str())));
    return root;
  }
};

// The file a first start writes: every default, in the order of the file.
const char kDefaultFile[] = R"x(<?xml version="1.0" encoding="UTF-8" ?>
<VelquinConfig Language="Chinese (Simplified)" TempPath="{DATA}/temp" CheckForUpdateInterval="5" IgnoreVersion="" UserAutoLogin="false" PanoType="0" CustomPanoHeight="2048">
    <Last CheckUpdateDateTime="" ProjectPath="{DOCS}" ImageType="JPEG Image Format (*.jpeg;*.jpg)" ImagePath="{APP}/samples" ImportStitchParaPath="{DOCS}" ExportStitchParaPath="{DOCS}" ImportPanoImagePath="{HOME}/Velquin/output" />
    <Blender Default="true">
        <SmartBlender Path="" Param="-MinSize 0 -TSmooth 4 -WrapMode 1" />
    </Blender>
    <LastCeilingFloor>
        <Ceiling Path="" Last="{APP}/c&amp;f" Degree="30" />
        <Floor Path="" Last="{APP}/c&amp;f" Degree="30" />
    </LastCeilingFloor>
    <SavePanoParams Format="0" JpegCompression="95" WithSimpleBlend="false" CompressType="2" ConvertToCube="false" Resolution="300" FilePath="{HOME}/Velquin/output" SamepathWithSrc="true" OpenOutfolder="false" />
    <Hotspot HotspotIconImagePath="{APP}/Libraries/Image/Hotspot" PopupImagePath="{DOCS}" LinkURLPath="{DOCS}" />
    <LittlePlanet Showtip="true" IsMinus90="true" />
    <Acceleration PreferUsingGPU="true" />
    <Map ZoomLevel="14" ShowType="0" />
    <PublishParam>
        <Format html5="true" FlashVr="true" Swf="false" FileName="pano1" FilePath="{HOME}/Velquin/output" OpenFileAfterPub="true" CreateAutoRun="false" />
        <General SoundFilePath="" SoundLoop="false" AutoPlayDirection="1" PlaySpeed="3" DragRotateDirection="1" JpegCompressionValue="90" ViewerSizeWidth="640" ViewerSizeHeight="480" ViewerSizeUseSpecify="false" PanMin="-180" PanIni="0" PanMax="180" TilMin="-90" TilIni="0" TilMax="90" FovMin="30" FovIni="75" FovMax="150" SphereViewParams="-180,0,180,-90,0,90,30,75,150" SingleEyeViewParams="-90,0,90,-90,0,90,30,75,150" CylinderViewParams="-180,0,180,-60,0,60,30,75,150">
            <LoadingWndSettings BackgroundColor="white" BackgroundImgPath="" ProgressBarType="1" IsDisplayProgress="true" ProgressBarContainerColor="rgb(45, 91, 141)" ProgressBarForeColor="rgb(130, 170, 215)" StandardProBarPosX="0" StandardProBarPosY="0" StandardProBarWidth="200" StandardProBarHeight="8" CustomProBarFilePath="{APP}/resource/flash/loading/loading1.swf" />
            <ControlButtons>
                <ControlButtons>
                    <Toolbar IsCreate="false" ButtonTicIndex="7" DefaultOpenDir="{DOCS}" ToolbarFile="{APP}/resource/flash/toolbar/vqflashbar8-0.swf" />
                    <PrintBtn IsCreate="false" ButtonPosX="0" ButtonPosY="0" ButtonWidth="0" ButtonHeight="0" ButtonAnchorIndex="7">
                        <Hint Text="" FontFaceName="Arial" FontSize="10" TextColor="black" IsBold="90" IsItalic="90" BorderColor="black" BackgroundColor="white" />
                        <DefaultImagePath Over="{APP}/Libraries/Image/Control Button/print/print2.png" Normal="{APP}/Libraries/Image/Control Button/print/print1.png" Down="{APP}/Libraries/Image/Control Button/print/print3.png" />
                    </PrintBtn>
                    <EmailBtn IsCreate="false" ButtonPosX="0" ButtonPosY="0" ButtonWidth="0" ButtonHeight="0" ButtonAnchorIndex="7" EmailAddress="">
                        <Hint Text="" FontFaceName="Arial" FontSize="10" TextColor="black" IsBold="90" IsItalic="90" BorderColor="black" BackgroundColor="white" />
                        <DefaultImagePath Over="{APP}/Libraries/Image/Control Button/email/email2.png" Normal="{APP}/Libraries/Image/Control Button/email/email1.png" Down="{APP}/Libraries/Image/Control Button/email/email3.png" />
                    </EmailBtn>
                    <HelpBtn IsCreate="false" ButtonPosX="0" ButtonPosY="0" ButtonWidth="0" ButtonHeight="0" ButtonAnchorIndex="7" SourceFile="" SourceAnchor="4">
                        <Hint Text="" FontFaceName="Arial" FontSize="10" TextColor="black" IsBold="90" IsItalic="90" BorderColor="black" BackgroundColor="white" />
                        <DefaultImagePath Over="{APP}/Libraries/Image/Control Button/help/help2.png" Normal="{APP}/Libraries/Image/Control Button/help/help1.png" Down="{APP}/Libraries/Image/Control Button/help/help3.png" />
                    </HelpBtn>
                    <SoundBtn IsCreate="false" ButtonPosX="0" ButtonPosY="0" ButtonWidth="0" ButtonHeight="0" ButtonAnchorIndex="7">
                        <Hint Text="" FontFaceName="Arial" FontSize="10" TextColor="black" IsBold="90" IsItalic="90" BorderColor="black" BackgroundColor="white" />
                        <DefaultImagePath Over="{APP}/Libraries/Image/Control Button/start/start2.png" Normal="{APP}/Libraries/Image/Control Button/start/start1.png" Down="{APP}/Libraries/Image/Control Button/start/start3.png" />
                        <SwitchedHint Text="" FontFaceName="Arial" FontSize="10" TextColor="black" IsBold="90" IsItalic="90" BorderColor="black" BackgroundColor="white" />
                        <SwitchedImagePath Over="{APP}/Libraries/Image/Control Button/stop/stop2.png" Normal="{APP}/Libraries/Image/Control Button/stop/stop1.png" Down="{APP}/Libraries/Image/Control Button/stop/stop3.png" />
                    </SoundBtn>
                    <MapBtn IsCreate="false" ButtonPosX="0" ButtonPosY="0" ButtonWidth="0" ButtonHeight="0" ButtonAnchorIndex="7">
                        <Hint Text="" FontFaceName="Arial" FontSize="10" TextColor="black" IsBold="90" IsItalic="90" BorderColor="black" BackgroundColor="white" />
                        <DefaultImagePath Over="{APP}/Libraries/Image/Control Button/googlemap/googlemap2.png" Normal="{APP}/Libraries/Image/Control Button/googlemap/googlemap1.png" Down="{APP}/Libraries/Image/Control Button/googlemap/googlemap3.png" />
                        <ShowWindow Width="400" Height="300" Location="0" />
                        <MapSettings APIKey="Enter your maps API key" Longitude="116.397" Latitude="39.917" MapType="0" IsShowToolbar="true" MapName="google" />
                        <MapSettigns ZoomLevel="14" />
                    </MapBtn>
                </ControlButtons>
            </ControlButtons>
        </General>
        <Flash InitLitPlanet="false" LitPlanetDuration="3" AutoResume="true" ResumePlayTime="3" MultiRes="false" DragSpeed="20" WebLink="https://www.zedadudazev.example/" />
    </PublishParam>
</VelquinConfig>
)x";

TEST_F(Settings, AFirstStartWritesEveryDefaultInTheOrderOfTheFile) {
  MakeDataFolder();
  Configuration* c = Configuration::Instance();
  ASSERT_TRUE(c->Initalize(wxString::FromUTF8(path().c_str())));
  // The comparison is byte for byte, so it also fixes the attribute order, the indentation, the
  // final newline and the escaping: the folder c&f has to appear as c&amp;f.
  EXPECT_EQ(ReadFileText(path()), Fill(kDefaultFile, Places()));
  EXPECT_EQ(c->Language, "Chinese (Simplified)") << "the members keep their defaults";
  struct stat st {};
  ASSERT_EQ(::stat(path().c_str(), &st), 0);
  // The file must be readable and writable by its owner and closed to group and others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Python's own parser reads the file of a first start: the publish settings' whole tree.
TEST_F(Settings, AFirstStartFileReadsBackInPython) {
  MakeDataFolder();
  ASSERT_TRUE(Configuration::Instance()->Initalize(wxString::FromUTF8(path().c_str())));
  // A second, independent parser shows that the file is well-formed XML and not merely something
  // the project's own reader accepts. ElementTree raises an exception on malformed input, which
  // ends the script with a non-zero code and fails the ASSERT on py.code below.
  const char kScript[] = R"py(
import sys, xml.etree.ElementTree as E
root = E.parse(sys.argv[1]).getroot()
p = root.find('PublishParam')
g = p.find('General')
buttons = g.find('ControlButtons/ControlButtons')
print(root.tag, p.find('Format').get('FileName'), g.get('FovIni'), g.get('SphereViewParams'))
print(' '.join(b.tag for b in buttons))
print(buttons.find('Toolbar').get('ToolbarFile'))
print(buttons.find('SoundBtn/SwitchedImagePath').get('Normal'))
print(buttons.find('MapBtn/MapSettigns').get('ZoomLevel'), buttons.find('MapBtn/MapSettings').get('Longitude'))
print(g.find('LoadingWndSettings').get('ProgressBarForeColor'), p.find('Flash').get('WebLink'))
)py";
  const VQ::Test::ChildResult py = VQ::Test::RunPython(kScript, {path()});
  ASSERT_EQ(py.code, 0) << py.err;
  // The second line also fixes the order of the buttons, since the script prints the child
  // elements in document order.
  EXPECT_EQ(py.out, Fill("VelquinConfig pano1 75 -180,0,180,-90,0,90,30,75,150\n"
                         "Toolbar PrintBtn EmailBtn HelpBtn SoundBtn MapBtn\n"
                         "{APP}/resource/flash/toolbar/vqflashbar8-0.swf\n"
                         "{APP}/Libraries/Image/Control Button/stop/stop1.png\n"
                         "14 116.397\n"
                         "rgb(130, 170, 215) https://www.zedadudazev.example/\n",
                         Places()));
}

// Every key with a value other than its default: read from a file, written back unchanged.
struct KeyCase {
  // A path from the root with / between its parts: the elements first, the attribute last. A key
  // without a slash is an attribute of the root.
  const char* key;
  const char* value;
};
// The folders under Last have to exist, so they use {HOME} and {APP}: a missing one is replaced by
// a fallback on reading and would not come back unchanged. Others, such as SavePanoParams/FilePath
// with /gone/for/good, are kept whether they exist or not. A new key belongs here with a value
// that differs from its default, or a reader that ignores it would still pass.
const KeyCase kEveryKey[] = {
    {"Language", "French (France)"},
    {"TempPath", "/scratch/velquin"},
    {"CheckForUpdateInterval", "30"},
    {"IgnoreVersion", "7.2"},
    {"UserAutoLogin", "true"},
    {"Last/CheckUpdateDateTime", "2026-11-01 10:00"},
    {"Last/ProjectPath", "{HOME}"},
    {"Last/ImageType", "Portable Network Graphics (*.png)"},
    {"Last/ImagePath", "{HOME}"},
    {"Last/ImportStitchParaPath", "{APP}"},
    {"Last/ExportStitchParaPath", "{APP}/samples"},
    {"Last/ImportPanoImagePath", "{APP}/help"},
    {"PanoType", "2"},
    {"CustomPanoHeight", "4096"},
    {"Blender/Default", "false"},
    {"Blender/SmartBlender/Path", "/opt/blend/blend"},
    {"Blender/SmartBlender/Param", "-MinSize 1"},
    {"LastCeilingFloor/Ceiling/Path", "/p/ceiling.png"},
    {"LastCeilingFloor/Ceiling/Last", "/p"},
    {"LastCeilingFloor/Ceiling/Degree", "45"},
    {"LastCeilingFloor/Floor/Path", "/p/floor.png"},
    {"LastCeilingFloor/Floor/Last", "/q"},
    {"LastCeilingFloor/Floor/Degree", "20"},
    {"SavePanoParams/Format", "3"},
    {"SavePanoParams/JpegCompression", "80"},
    {"SavePanoParams/WithSimpleBlend", "true"},
    {"SavePanoParams/CompressType", "1"},
    {"SavePanoParams/ConvertToCube", "true"},
    {"SavePanoParams/Resolution", "72.5"},
    {"SavePanoParams/FilePath", "/gone/for/good"},
    {"SavePanoParams/SamepathWithSrc", "false"},
    {"SavePanoParams/OpenOutfolder", "true"},
    {"Hotspot/HotspotIconImagePath", "/icons"},
    {"Hotspot/PopupImagePath", "/popups"},
    {"Hotspot/LinkURLPath", "/links"},
    {"LittlePlanet/Showtip", "false"},
    {"LittlePlanet/IsMinus90", "false"},
    {"Acceleration/PreferUsingGPU", "false"},
    {"Map/ZoomLevel", "9"},
    {"Map/ShowType", "2"},
    {"PublishParam/Format/FilePath", "/tours"},
    {"PublishParam/General/PanMin", "-170"},
    {"PublishParam/General/FovMax", "140"},
    {"PublishParam/Flash/WebLink", "https://www.example.org/"},
    {"PublishParam/Format/FileName", "Lake tour"},
    {"PublishParam/General/LoadingWndSettings/BackgroundColor", "rgb(1, 2, 3)"},
    {"PublishParam/General/ControlButtons/ControlButtons/PrintBtn/Hint/IsBold", "92"},
    {"PublishParam/General/ControlButtons/ControlButtons/MapBtn/MapSettigns/ZoomLevel", "9"},
    {"PublishParam/General/SphereViewParams", "-170,0,170,-80,0,80,30,70,140"},
    {"PublishParam/General/SingleEyeViewParams", "-80,0,80,-80,0,80,30,70,140"},
    {"PublishParam/General/CylinderViewParams", "-170,0,170,-50,0,50,30,70,140"},
    {"BuiltIn/UpdateHost", "updates.example.org"},
    {"BuiltIn/UpdatePort", "8080"},
    {"BuiltIn/ShareHost", "127.0.0.1"},
    {"BuiltIn/SharePort", "8081"},
    {"BuiltIn/ShareLoginPage", "http://127.0.0.1:8081/vtm/vtm.html"},
    {"BuiltIn/MakerShareHost", "localhost"},
    {"BuiltIn/MakerSharePort", "8082"},
    {"BuiltIn/SupportForm", "https://support.example.org/?"},
    {"BuiltIn/ProjectCipherKey", "AbCdEf"},
    {"BuiltIn/ScrambleKeyC", "12345"},
};

TEST_F(Settings, EveryKeyIsReadAndWrittenBack) {
  MakeDataFolder();
  VQ::Xml::XmlNodePtr file = VQ::Xml::NewElement();
  file->SetName("VelquinConfig");
  // Only the root is made here; the elements along each path come from AddAttribute.
  for (const KeyCase& k : kEveryKey) {
    VQ::Xml::AddAttribute(k.key, wxString::FromUTF8(Fill(k.value, Places()).c_str()), file);
  }
  ASSERT_TRUE(VQ::Xml::SaveToFile(file, wxString::FromUTF8(path().c_str())));
  // No object exists yet in this test, so the DestroyInstance inside Load has nothing to save over
  // the file just written.
  Configuration* c = Load();
  // A few members are checked directly, because a round trip alone would not show that the texts
  // reached them as numbers. The preset -170,0,170,... has its 0 at index 1.
  EXPECT_EQ(c->Map.ShowType, 2);
  EXPECT_EQ(c->BuiltIn.UpdatePort, 8080);
  EXPECT_EQ(c->SphereViewParams[1], 0.0);
  ASSERT_TRUE(c->SaveConfig());
  const VQ::Xml::XmlNodePtr back = Written();
  for (const KeyCase& k : kEveryKey) {
    // The fallback "(missing)" tells a key that was not written from one written with an empty
    // value.
    EXPECT_EQ(VQ::Xml::GetString(k.key, "(missing)", back).utf8_string(), Fill(k.value, Places()))
        << k.key;
  }
}

TEST_F(Settings, BuiltInValuesAreWrittenOnlyWhenChanged) {
  MakeDataFolder();
  Configuration* c = Load();
  VQ::Xml::XmlNodePtr found;
  // With the defaults untouched the element is absent altogether, not merely empty.
  EXPECT_FALSE(VQ::Xml::FindNode(Written(), "BuiltIn", found));
  c->BuiltIn.DownloadPage = "https://mirror.example.org/";
  ASSERT_TRUE(c->SaveConfig());
  const VQ::Xml::XmlNodePtr back = Written();
  ASSERT_TRUE(VQ::Xml::FindNode(back, "BuiltIn", found));
  EXPECT_EQ(found->GetChildCount(), 1u) << "only the changed value";
  EXPECT_EQ(VQ::Xml::GetString("BuiltIn/DownloadPage", back), "https://mirror.example.org/");
  // Load destroys the object that c points to, so c must not be used after this line.
  EXPECT_EQ(Load()->BuiltIn.DownloadPage, "https://mirror.example.org/");
}

std::string RootWith(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n" + body + "\n";
}

TEST_F(Settings, StoredTextsReadAsTheirTypesDefine) {
  struct Case {
    const char* name;
    const char* xml;
    // Gets the object freshly loaded from xml. Some checks capture the test's locals by reference,
    // so they may run only while the test body is active.
    std::function<void(const Configuration&)> check;
  };
  // Declared before the table because the checks refer to these strings; they have to outlive the
  // loop that calls them.
  const std::string app_samples = app() + "/samples";
  const std::string output = home() + "/Velquin/output";
  const std::vector<Case> cases = {
      {"IntervalWithoutANumberIsZero", R"x(<VelquinConfig CheckForUpdateInterval="x5"/>)x",
       [](const Configuration& c) { EXPECT_EQ(c.CheckForUpdateInterval, 0); }},
      {"IntervalTakesTheLeadingNumber", R"x(<VelquinConfig CheckForUpdateInterval="7 days"/>)x",
       [](const Configuration& c) { EXPECT_EQ(c.CheckForUpdateInterval, 7); }},
      {"CapitalTrueIsFalse", R"x(<VelquinConfig UserAutoLogin="True"/>)x",
       [](const Configuration& c) { EXPECT_FALSE(c.UserAutoLogin); }},
      {"OneIsFalse", R"x(<VelquinConfig UserAutoLogin="1"/>)x",
       [](const Configuration& c) { EXPECT_FALSE(c.UserAutoLogin); }},
      {"MissingProjectFolderIsTheSamplesFolder",
       R"x(<VelquinConfig><Last ProjectPath="/no/such/folder" ImagePath="/no/such"/></VelquinConfig>)x",
       [&](const Configuration& c) {
         // Both folders are absent from the disk, and both fall back to the samples folder,
         // although a first start gives ProjectPath the documents folder.
         EXPECT_EQ(c.Last.ProjectPath, app_samples);
         EXPECT_EQ(c.Last.ImagePath, app_samples);
       }},
      {"MissingParameterFoldersAreTheDocumentsFolder",
       R"x(<VelquinConfig><Last ImportStitchParaPath="/no/a" ExportStitchParaPath="/no/b" ImportPanoImagePath="/no/c"/></VelquinConfig>)x",
       [&](const Configuration& c) {
         EXPECT_EQ(c.Last.ImportStitchParaPath, docs());
         EXPECT_EQ(c.Last.ExportStitchParaPath, docs());
         // Unlike the two paths above, this one falls back to the output folder, in spite of the
         // case's name.
         EXPECT_EQ(c.Last.ImportPanoImagePath, output);
       }},
      {"AMissingOutputFolderIsKept",
       R"x(<VelquinConfig><SavePanoParams FilePath="/no/such/output"/></VelquinConfig>)x",
       [](const Configuration& c) { EXPECT_EQ(c.SavePanoParams.FilePath, "/no/such/output"); }},
      {"OnlyTheLanguage", R"x(<VelquinConfig Language="English (U.S.)"/>)x",
       [&](const Configuration& c) {
         EXPECT_EQ(c.Language, "English (U.S.)");
         // Attributes absent from the file leave the members at their defaults, so a short or
         // older file still gives a complete set of settings.
         EXPECT_EQ(c.CustomPanoHeight, 2048);
         EXPECT_EQ(c.TempPath, user_data() + "/temp");
         EXPECT_TRUE(c.Acceleration.PreferUsingGPU);
       }},
      {"ARootOfAnotherNameIsReadAllTheSame", R"x(<Settings PanoType="1"/>)x",
       [](const Configuration& c) { EXPECT_EQ(c.PanoType, 1); }},
      {"NineValuesReplaceAPreset",
       R"x(<VelquinConfig><PublishParam><General SphereViewParams="-170,0,170,-80,0,80,30,70,140"/></PublishParam></VelquinConfig>)x",
       [](const Configuration& c) {
         // Exactly nine values replace the whole preset; there is no merging with the defaults.
         EXPECT_EQ(c.SphereViewParams,
                   (std::vector<double>{-170, 0, 170, -80, 0, 80, 30, 70, 140}));
       }},
      {"ThreeOrTenValuesLeaveIt",
       R"x(<VelquinConfig><PublishParam><General SphereViewParams="1,2,3" CylinderViewParams="1,2,3,4,5,6,7,8,9,10"/></PublishParam></VelquinConfig>)x",
       [](const Configuration& c) {
         // Three values do not overwrite the first three: a wrong count leaves the preset as a
         // whole at its default.
         EXPECT_EQ(c.SphereViewParams[0], -180.0);
         // Had the ten values been taken, indexes 4 and 5 would hold 5 and 6 instead of the
         // cylinder's defaults 0 and 60.
         EXPECT_EQ(c.CylinderViewParams[4], 0.0);
         EXPECT_EQ(c.CylinderViewParams[5], 60.0);
       }},
      {"AnEmptyTokenCountsATrailingCommaDoesNot",
       R"x(<VelquinConfig><PublishParam><General SphereViewParams="1,2,,4,5,6,7,8,9" SingleEyeViewParams="1,2,3,4,5,6,7,8,9,"/></PublishParam></VelquinConfig>)x",
       [](const Configuration& c) {
         // The gap between the two commas reads as 0 and keeps the count at nine. In the second
         // text the comma at the end opens no tenth value, so that preset is accepted too.
         EXPECT_EQ(c.SphereViewParams, (std::vector<double>{1, 2, 0, 4, 5, 6, 7, 8, 9}));
         EXPECT_EQ(c.SingleEyeViewParams, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
       }},
  };
  MakeDataFolder();
  for (const Case& k : cases) {
    // Adds the case's name to a failure inside its check, which would otherwise not tell which
    // entry of the table was running.
    SCOPED_TRACE(k.name);
    Configuration::DestroyInstance();  // it would write its own file over the case's
    ASSERT_TRUE(WriteFileText(path(), RootWith(k.xml)));
    // The object was already destroyed above, so the DestroyInstance in Load leaves the case's
    // file as it is.
    k.check(*Load());
  }
}

TEST_F(Settings, PresetValuesAreSavedTruncatedTowardZero) {
  MakeDataFolder();
  Configuration* c = Load();
  // The values tell truncation from its neighbours: -180.9 becomes -180 where rounding or flooring
  // would give -181, 74.9 becomes 74 where rounding would give 75, and -74.9 becomes -74 where
  // flooring would give -75.
  c->SphereViewParams = {-180.9, 0.4, 180, -90, 0, 90, 74.9, -74.9, 150};
  ASSERT_TRUE(c->SaveConfig());
  EXPECT_EQ(VQ::Xml::GetString("PublishParam/General/SphereViewParams", Written()),
            "-180,0,180,-90,0,90,74,-74,150");
}

TEST_F(Settings, NothingIsWrittenWithoutInitalize) {
  MakeDataFolder();
  // Instance makes the object but binds it to no file; only Initalize does that. The changed
  // member shows that a pending change alone does not cause a write.
  Configuration::Instance()->Language = "French (France)";
  EXPECT_FALSE(Configuration::Instance()->SaveConfig());
  // Destruction normally saves, so the file is looked for only after it: an unbound object must
  // not write then either.
  Configuration::DestroyInstance();
  struct stat st {};
  EXPECT_NE(::stat(path().c_str(), &st), 0);
}

TEST_F(Settings, ADamagedFileIsKeptAsideAndReplacedByTheDefaults) {
  MakeDataFolder();
  // The text breaks off inside an attribute value, so it is not well-formed, yet it holds a
  // language that a lenient reader might pick up. The check for the default language below rules
  // that out.
  const std::string damaged = "<?xml version=\"1.0\"?>\n<VelquinConfig Language=\"French";
  ASSERT_TRUE(WriteFileText(path(), damaged));
  // Set up before Load, because the message is logged while the file is being read.
  LogCapture log;
  Configuration* c = Load();
  EXPECT_EQ(c->Language, "Chinese (Simplified)");
  EXPECT_EQ(ReadFileText(path() + ".damaged"), damaged) << "nothing of the old file is lost";
  // The original path holds a complete default file straight after loading, without a call to
  // SaveConfig.
  EXPECT_EQ(ReadFileText(path()), Fill(kDefaultFile, Places()));
  EXPECT_TRUE(log.Contains("could not be read; it is kept as " + path() + ".damaged", wxLOG_Error))
      << log.AllText();
}

TEST_F(Settings, AFolderThatCannotBeMadeFailsWithItsMessages) {
  // The data folder's parent does not exist: only one level is made.
  LogCapture log;
  Configuration* c = Configuration::Instance();
  // MakeDataFolder is left out on purpose: user_data() lies two levels below the data folder, so
  // making the last level fails for want of its parent.
  EXPECT_FALSE(c->Initalize(wxString::FromUTF8(path().c_str())));
  EXPECT_TRUE(log.Contains("Mkdir error : " + user_data(), wxLOG_Error)) << log.AllText();
  EXPECT_TRUE(log.Contains("Write config error!", wxLOG_Error));
}

// In a child whose files may not grow past 200 bytes, so the new file cannot be written whole.
TEST_F(Settings, AFailedWriteKeepsTheOldFile) {
  MakeDataFolder();
  Load()->Language = "French (France)";
  // Saves the French setting and leaves no object behind, so the child started below builds its
  // own and does not inherit one from the parent.
  Configuration::DestroyInstance();
  const std::string before = ReadFileText(path());
  // If the file were 200 bytes or shorter, the child's limit would not cut the write and the test
  // would prove nothing.
  ASSERT_GT(before.size(), 200u);
  // The limit is set in a child because it holds for the whole process, and an ordinary user
  // cannot raise a lowered hard limit again.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG and comes back as an error
    // that SaveConfig can report; by default the signal would kill the child.
    const rlimit limit{200, 200};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Configuration* c = Configuration::Instance();
    // Leaving through _exit skips the destructors and exit handlers, so the child neither removes
    // the temporary folder the parent still uses nor reports test results of its own.
    if (!c->Initalize(wxString::FromUTF8(path().c_str()))) ::_exit(3);
    c->Language = "Spanish (Spain)";
    ::_exit(c->SaveConfig() ? 4 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child ended by a signal has no exit code, so this comes before WEXITSTATUS is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3 the file did not load, 4 the save reported success";
  EXPECT_EQ(ReadFileText(path()), before);
  // The kept file is also still readable as settings and holds the value saved before the failed
  // write.
  EXPECT_EQ(Load()->Language, "French (France)");
}

// The rename over a file that may not be replaced fails; the old file stays, no scratch file.
TEST_F(Settings, AFailedRenameKeepsTheOldFile) {
  MakeDataFolder();
  Load();
  Configuration::DestroyInstance();
  // Read after DestroyInstance, whose save is the last write before the flag is set.
  const std::string before = ReadFileText(path());
  // Opened ahead of the flag and kept open, so the same descriptor can clear it later. Read-only
  // access is enough for these ioctls.
  const int fd = ::open(path().c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int flags = 0;
  // The comma expression adds the flag to the value just read and then stores it, so the other
  // flags of the file survive. If reading the flags fails, && skips the store.
  const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (!immutable) {
    ::close(fd);
    // Setting the flag needs a privilege and a file system that supports it. Permission bits on
    // the file would not do instead: a rename over it is governed by its folder.
    GTEST_SKIP() << "the file system or the user cannot make a file immutable";
  }
  // An immutable file can still be read, so loading works; what is refused is writing to it,
  // deleting it or renaming another file over it.
  Configuration* c = Load();
  c->Language = "Spanish (Spain)";
  LogCapture log;
  const bool saved = c->SaveConfig();
  // The flag is cleared before the first check after the save: an ASSERT that returned earlier
  // would leave a file that neither TearDown could save nor the temporary folder's clean-up
  // delete.
  flags &= ~FS_IMMUTABLE_FL;
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(log.Contains("config save to file error!", wxLOG_Error));
  EXPECT_EQ(ReadFileText(path()), before);
  // -A lists names that begin with a dot too, so a hidden scratch file would show. The listing
  // goes to a file outside the folder, so it does not list itself.
  std::system(("ls -A '" + user_data() + "' > '" + dir().file("listing") + "'").c_str());
  EXPECT_EQ(ReadFileText(dir().file("listing")), "sk7Config.xml\n");
}

TEST(ViewPreset, TextAndValues) {
  // The fraction is cut toward zero: -1.9 gives -1, not -2.
  EXPECT_EQ(ViewPresetText({1.9, -1.9, 0}), "1,-1,0");
  EXPECT_EQ(ParseViewPreset(""), std::vector<double>{});
  // A token that is no number reads as 0 and keeps its place, and exponents are understood: -3e1
  // is -30. The parser returns as many values as it finds; the rule of nine applies when the
  // settings are read.
  EXPECT_EQ(ParseViewPreset("x,2.5,-3e1"), (std::vector<double>{0, 2.5, -30}));
  // The empty token before the comma counts as one 0, and nothing is added after it; the empty
  // text above gives no values at all.
  EXPECT_EQ(ParseViewPreset(","), std::vector<double>{0});
}

}  // namespace
