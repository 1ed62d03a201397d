// The panorama document in the real document framework, without a display: a window-less view
// records what passes the document. The import's take-over (type, GPS, sizes, failure), the
// panorama query, the command enabling table, the patches query, and opening a crafted project
// whose cache path names someone else's file, which survives the open and the close.
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>
#include <wx/app.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "support/child_process.h"
#include "support/stdout_capture.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "threadpool/threadpool.h"
#include "util/computeexpressions.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/vq_events.h"
#include "velquin/panoproject/pano_project_file.h"
#include "velquin/loadpanojob/load_pano_job.h"
#include "velquin/velquindocview/common/output_commands.h"
#include "velquin/velquindocview/common/publish_commands.h"
#include "velquin/velquindocview/pano/pano_document.h"
#include "xml/xmlnode.h"

namespace {

using velquin::PanoDocument;
using VQ::Test::ReadFileText;
using VQ::Test::TempDir;
using VQ::Test::WriteFileText;

// Takes the place of the message boxes and choices, so that no test needs a window or an answer.
// It keeps each text and replies at once: OK to messages, and a refusal to the image type.
class Prompts : public velquin::UiPrompts {
 public:
  bool ChooseImageType(wxWindow*, int&) override { return false; }
  int ShowMessage(wxWindow*, const wxString& text, const wxString&, long) override {
    messages.push_back(text.utf8_string());
    return wxOK;
  }
  std::vector<std::string> messages;
};

// The document framework offers an event sent to a view to its document first. The tests therefore
// send everything to the view, and the document's handlers run before anything is recorded here.
class PanoTestView : public wxView {
 public:
  void OnDraw(wxDC*) override {}
  std::vector<wxEventType> received;

 protected:
  // Reached only if no earlier handler ended the event, so an entry in received means that the
  // document let the event through or had no handler for it. Returning true keeps it from
  // travelling further.
  bool TryAfter(wxEvent& event) override {
    received.push_back(event.GetEventType());
    return true;
  }

 private:
  // The document template creates the view from its class information, which needs this
  // declaration and a default constructor.
  wxDECLARE_DYNAMIC_CLASS(PanoTestView);
};
wxIMPLEMENT_DYNAMIC_CLASS(PanoTestView, wxView);

class PanoDocumentTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    // The handlers are registered for the whole process, so the PNG handler serves as the sign
    // that this has been done already.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
  }

  void SetUp() override {
    // Installed before the document is created, so that a message from the creation is recorded
    // too.
    previous_prompts_ = velquin::UiPrompts::Install(&prompts);
    Configuration* config = Configuration::Instance();
    // The configuration is shared by the process. Patch paths left in it are cleared before the
    // new document exists.
    config->LastCeilingFloor.Ceiling.Path.clear();
    config->LastCeilingFloor.Floor.Path.clear();
    // The template registers itself with the manager, which then owns and deletes it.
    new wxDocTemplate(&manager, "Panorama project", "*.vqp", "", "vqp", "PanoDocument",
                      "PanoTestView", CLASSINFO(PanoDocument), CLASSINFO(PanoTestView));
    doc = dynamic_cast<PanoDocument*>(manager.CreateDocument("", wxDOC_NEW));
    ASSERT_NE(doc, nullptr);
    view = dynamic_cast<PanoTestView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();  // the import command the new project posts
    // Events caused by the creation are dropped here, so each test starts with an empty record.
    view->received.clear();
  }

  void TearDown() override {
    // Forced, so that documents left modified close without a question. The former prompts return
    // only afterwards, since closing may still use the installed ones.
    manager.Clear(true);
    velquin::UiPrompts::Install(previous_prompts_);
  }

  // A w x h JPEG source with the given photo-sphere projection text (none when null) and a
  // GPS position, its preview and a cache file, as the import job reports them.
  vqLoadPanoOverEvent Imported(int w, int h, const char* projection) {
    const std::string source = dir.file("source.jpg");
    // The image is written first, because Exiv2 then adds the metadata to the existing file.
    EXPECT_TRUE(wxImage(w, h).SaveFile(wxString::FromUTF8(source), wxBITMAP_TYPE_JPEG));
    auto file = Exiv2::ImageFactory::open(source);
    file->readMetadata();
    Exiv2::XmpData xmp;
    if (projection) xmp["Xmp.GPano.ProjectionType"] = projection;
    // The heading the document is expected to take over as NorthPan.
    xmp["Xmp.GPano.PoseHeadingDegrees"] = "30.5";
    file->setXmpData(xmp);
    file->writeMetadata();
    const std::string preview = dir.file("pano.tif");
    EXPECT_TRUE(wxImage(w, h).SaveFile(wxString::FromUTF8(preview), wxBITMAP_TYPE_TIFF));
    const std::string cache = dir.file("cache_1");
    // Plain filler: the tests check that this file exists or is gone, and do not look at it as a
    // picture. The cast makes the product a size_t before it can overflow an int.
    EXPECT_TRUE(WriteFileText(cache, std::string(size_t(w) * h * 3, 'x')));
    vqLoadPanoOverEvent e;
    e.BitDepth = 16;
    e.SourcePath = wxString::FromUTF8(source);
    // Twice the size of the preview, so the checks can tell the panorama's size from the
    // preview's.
    e.Width = w * 2;
    e.Height = h * 2;
    e.CachePath = wxString::FromUTF8(cache);
    e.PreviewPath = wxString::FromUTF8(preview);
    // South 39 degrees 54 minutes, which is -(39 + 54/60) = -39.9. No longitude is given, so the
    // document's stays 0.
    e.Exif["Exif.GPSInfo.GPSLatitudeRef"] = "S";
    e.Exif["Exif.GPSInfo.GPSLatitude"] = "39/1 54/1 0/1";
    e.Result = 0;
    return e;
  }

  // A fresh update event counts as disabled until a handler enables it, so a command that nobody
  // answers for also gives false.
  bool Enabled(int id) {
    wxUpdateUIEvent update(id);
    view->ProcessEvent(update);
    return update.GetEnabled();
  }

  // Members are destroyed in reverse order, so the folder and the prompts outlive the manager with
  // its documents.
  TempDir dir;
  Prompts prompts;
  wxDocManager manager;
  PanoDocument* doc = nullptr;
  PanoTestView* view = nullptr;

 private:
  velquin::UiPrompts* previous_prompts_ = nullptr;
};

TEST_F(PanoDocumentTest, AnImportIsTakenOverAndPassedToTheView) {
  vqLoadPanoOverEvent e = Imported(200, 100, nullptr);
  view->ProcessEvent(e);
  EXPECT_TRUE(doc->PanoReady);
  EXPECT_EQ(doc->Source, e.SourcePath);
  EXPECT_EQ(doc->Temp, e.CachePath);
  EXPECT_EQ(doc->Bit, 16);
  EXPECT_EQ(doc->Width, 400);
  EXPECT_EQ(doc->Height, 200);
  // The first import has no earlier size to remember, so the last size equals the current one.
  EXPECT_EQ(doc->LastWidth, 400);
  EXPECT_EQ(doc->LastHeight, 200);
  EXPECT_EQ(doc->PreviewWidth, 200);
  EXPECT_EQ(doc->PreviewHeight, 100);
  // The crop is kept in preview pixels, 200 x 100 here, not in those of the full panorama.
  EXPECT_EQ(doc->ClipRect, wxRect(0, 0, 200, 100));
  EXPECT_EQ(doc->HFov, 360.0);
  // The file carries no projection text, so the type follows from the sides: 2:1 makes a sphere,
  // with 360 degrees across.
  EXPECT_EQ(doc->Type, 0);
  EXPECT_NEAR(doc->Latitude, -39.9, 1e-9);
  EXPECT_EQ(doc->Longitude, 0.0);
  EXPECT_EQ(doc->NorthPan, 30.5);
  // The two latitude entries of the event, and nothing from the file.
  EXPECT_EQ(doc->SourceExif.count(), 2);
  EXPECT_TRUE(doc->IsModified());
  // A project not yet saved gets a name in the source's folder.
  EXPECT_EQ(wxFileName(doc->GetFilename()).GetPath(), wxString::FromUTF8(dir.path()));
  ASSERT_EQ(view->received.size(), 1u) << "the view's handler runs after the document's";
  EXPECT_EQ(view->received[0], vqEVT_LOAD_PANO_OVER);

  vqGetPanoInfoEvent info;
  view->ProcessEvent(info);
  EXPECT_TRUE(info.PanoReady);
  // The panorama came from an import and was not stitched in this project.
  EXPECT_FALSE(info.StitchedHere);
  EXPECT_EQ(info.Width, 400);
  EXPECT_EQ(info.MaxHeight, 200);

  // A failed import clears the paths; the description stays.
  vqLoadPanoOverEvent failed;
  failed.Result = -1;
  failed.Message = "bit error";
  // Cleared first, so the modified mark checked below can only stem from the failed import.
  doc->Modify(false);
  view->ProcessEvent(failed);
  EXPECT_TRUE(doc->Source.empty());
  EXPECT_TRUE(doc->Temp.empty());
  EXPECT_TRUE(doc->PanoReady);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_FALSE(wxFileExists(e.CachePath)) << "the replaced cache went with its handle";
}

struct TypeCase {
  const char* name;
  int w, h;
  const char* projection;
  int type;
};
// Without a projection text the sides decide: 600 x 100 is a cube strip (1) and 300 x 100 a
// cylinder (2). A text overrides the sides, so "littleplanet" wins over 2:1. The comparison heeds
// capitals: "Cubic" is not taken for a cube and ends as type 2 even at 6:1.
const TypeCase kTypes[] = {{"SixToOne", 600, 100, nullptr, 1},
                           {"ThreeToOne", 300, 100, nullptr, 2},
                           {"CapitalCubic", 600, 100, "Cubic", 2},
                           {"LittlePlanetOnTwoToOne", 200, 100, "littleplanet", 3}};
class PanoDocumentType : public PanoDocumentTest, public ::testing::WithParamInterface<TypeCase> {};
TEST_P(PanoDocumentType, OfTheImportedFile) {
  const TypeCase& c = GetParam();
  vqLoadPanoOverEvent e = Imported(c.w, c.h, c.projection);
  view->ProcessEvent(e);
  EXPECT_EQ(doc->Type, c.type);
  vqIsCubicPanoEvent cubic;
  view->ProcessEvent(cubic);
  EXPECT_TRUE(cubic.Answered);
  EXPECT_TRUE(cubic.IsPanoDoc);
  // The query answers from the document's type, so the "Cubic" case, which ended as type 2, has to
  // say no.
  EXPECT_EQ(cubic.IsCubic, c.type == 1);
}
INSTANTIATE_TEST_SUITE_P(All, PanoDocumentType, ::testing::ValuesIn(kTypes),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PanoDocumentTest, CommandEnablingFollowsTheTable) {
  // The order matches the columns of the expected table below; a new command needs a place in
  // both.
  const int ids[] = {6003, 6257, 6259, 6260, 6261, 7279, 6258, 7268};
  for (int id : ids) EXPECT_FALSE(Enabled(id)) << id << " without a panorama";
  doc->PanoReady = true;
  // share, preview, publish, sphere/cube, little planet, tripod, save, 7268
  const bool expected[4][8] = {{true, true, true, true, true, true, true, true},
                               {false, true, true, true, true, true, true, true},
                               {false, true, true, false, false, false, true, true},
                               {false, false, false, false, false, false, true, true}};
  // The rows are the types 0 to 3: sphere, cube, cylinder and little planet. Sharing is for the
  // sphere alone, the conversions for sphere and cube, while the last two columns depend on
  // nothing but a ready panorama.
  for (int type = 0; type < 4; ++type) {
    doc->Type = type;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Enabled(ids[i]), expected[type][i]) << type << " " << ids[i];
  }
}

TEST_F(PanoDocumentTest, PanelChangesMarkTheDocumentModified) {
  vqSetGPSInfoEvent gps;
  gps.Longitude = 116.391262;
  gps.Skew = true;
  view->ProcessEvent(gps);
  EXPECT_TRUE(doc->IsModified());
  // A second event reads the position back, so both directions are checked through the events the
  // panels use.
  vqGetGPSInfoEvent back;
  view->ProcessEvent(back);
  EXPECT_EQ(back.Longitude, 116.391262);
  EXPECT_TRUE(back.Skew);
  doc->Modify(false);
  vqSetPanoRectEvent rect;
  rect.Rect = wxRect(1, 2, 3, 4);
  // Before an import the rectangle is ignored, and the document must not count as changed either.
  view->ProcessEvent(rect);
  EXPECT_EQ(doc->ClipRect, wxRect()) << "no crop without a panorama";
  EXPECT_FALSE(doc->IsModified());
  doc->PanoReady = true;
  // The same event again: this time PanoReady is set, so the crop is taken.
  view->ProcessEvent(rect);
  EXPECT_EQ(doc->ClipRect, wxRect(1, 2, 3, 4));
  EXPECT_TRUE(doc->IsModified());
  doc->Modify(false);
  wxCommandEvent modified(vqEVT_DOCUMENT_MODIFIED);
  view->ProcessEvent(modified);
  EXPECT_TRUE(doc->IsModified());
  // A new patch reaches the view after the document took it.
  vqSetCeilFloorEvent patch;
  patch.IsCeiling = false;
  patch.Image = wxImage(8, 8);
  patch.Degree = 40;
  // Emptied so that the count below covers the patch alone.
  view->received.clear();
  view->ProcessEvent(patch);
  EXPECT_EQ(doc->FloorDegree, 40);
  EXPECT_TRUE(doc->FloorImage.IsOk());
  EXPECT_EQ(view->received.size(), 1u);
}

TEST_F(PanoDocumentTest, FinishedConversionsTakeTheNewSizeAndType) {
  vqLoadPanoOverEvent e = Imported(200, 100, nullptr);
  view->ProcessEvent(e);
  const std::string strip = dir.file("strip.tif");
  // A small 6:1 picture of its own size, so a crop of 120 x 20 can only come from this preview and
  // not from the converted size of 1200 x 200.
  ASSERT_TRUE(wxImage(120, 20).SaveFile(wxString::FromUTF8(strip), wxBITMAP_TYPE_TIFF));
  vqConvSCOverEvent cube;
  cube.result = 0;
  cube.previewPath = wxString::FromUTF8(strip);
  cube.width = 1200;
  cube.height = 200;
  doc->Modify(false);
  view->received.clear();
  view->ProcessEvent(cube);
  EXPECT_EQ(doc->Type, 1);
  // The size before the conversion moves to the last size, while the event's own size becomes the
  // current one.
  EXPECT_EQ(doc->LastWidth, 400);
  EXPECT_EQ(doc->LastHeight, 200);
  EXPECT_EQ(doc->Width, 1200);
  EXPECT_EQ(doc->Height, 200);
  // The old crop belonged to the old preview, so it is reset to the whole of the new one.
  EXPECT_EQ(doc->ClipRect, wxRect(0, 0, 120, 20));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(view->received.size(), 1u);

  // A failed conversion changes nothing and still reaches the view.
  vqConvSLOverEvent failed;
  failed.result = -1;
  failed.message = "bit error";
  doc->Modify(false);
  view->ProcessEvent(failed);
  EXPECT_EQ(doc->Type, 1);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(view->received.size(), 2u);

  const std::string planet = dir.file("planet.tif");
  ASSERT_TRUE(wxImage(50, 50).SaveFile(wxString::FromUTF8(planet), wxBITMAP_TYPE_TIFF));
  vqConvSLOverEvent little;
  little.result = 0;
  little.previewPath = wxString::FromUTF8(planet);
  little.width = little.height = 500;
  view->ProcessEvent(little);
  EXPECT_EQ(doc->Type, 3);
  EXPECT_EQ(doc->HFov, 0.0);
  // The size of the cube strip, which shows that the failed conversion in between left the sizes
  // alone.
  EXPECT_EQ(doc->LastWidth, 1200);
  EXPECT_EQ(doc->Width, 500);

  // The commands refuse what they cannot convert, with the document's message.
  wxCommandEvent convert(wxEVT_MENU, 6260);
  // Sent straight to the view, the command is not held back by the enabling table, so its handler
  // has to refuse a little planet by itself.
  view->ProcessEvent(convert);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], "pano type error");
}

TEST_F(PanoDocumentTest, StatusTextsOfThePanorama) {
  vqLoadPanoOverEvent e = Imported(200, 100, nullptr);
  view->ProcessEvent(e);
  // Set directly, so the status is checked with its own numbers; three bands of 16 bits give the
  // 48b below.
  doc->Width = 8000;
  doc->Height = 4000;
  doc->Bit = 16;
  doc->SourceExif["Exif.Photo.ExposureTime"] = Exiv2::Rational(1, 125);
  doc->SourceExif["Exif.Photo.FNumber"] = Exiv2::Rational(8, 1);
  doc->SourceExif["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(0, 1);
  vqUpdateImageStatusBarEvent request;
  request.Sender = vqUpdateImageStatusBarEvent::kPanorama;
  view->received.clear();
  view->ProcessEvent(request);
  EXPECT_EQ(request.Status.Texts[1], "source.jpg");
  EXPECT_EQ(request.Status.Texts[2], wxString::FromUTF8("8000 \u00d7 4000 \u00d7 48b"));
  EXPECT_EQ(request.Status.Texts[3], "1/125s,f/8,0");
  EXPECT_EQ(request.Status.Texts[4], request.Status.KeepMarker);
  // This request is a question to the document, so unlike the import or the conversions it must
  // not reach the view.
  EXPECT_TRUE(view->received.empty()) << "the document ends the request";
  // Without an exposure time nothing is appended; a photo request fills nothing.
  doc->SourceExif.erase(doc->SourceExif.findKey(Exiv2::ExifKey("Exif.Photo.ExposureTime")));
  vqUpdateImageStatusBarEvent again;
  again.Sender = vqUpdateImageStatusBarEvent::kPanorama;
  view->ProcessEvent(again);
  // Aperture and bias are still there; without the time the whole exposure text stays empty.
  EXPECT_TRUE(again.Status.Texts[3].empty());
  vqUpdateImageStatusBarEvent photo;
  photo.Sender = vqUpdateImageStatusBarEvent::kSourceImage;
  photo.Index = 0;
  view->ProcessEvent(photo);
  // A panorama project has no source photos to describe, so even index 0 gets no answer.
  EXPECT_TRUE(photo.Status.Texts[1].empty());
}

TEST_F(PanoDocumentTest, AnImportQueuedBeforeTheProjectClosedNeverReportsToIt) {
  const std::string source = dir.file("late.tif");
  ASSERT_TRUE(wxImage(8, 4).SaveFile(wxString::FromUTF8(source), wxBITMAP_TYPE_TIFF));
  // The job is made through the document, which counts it as live, but the test owns it and
  // decides when it runs. That puts the run after the close without depending on thread timing.
  std::unique_ptr<velquin::LoadPanoJob> job = doc->Jobs().Make<velquin::LoadPanoJob>(
      wxString::FromUTF8(source), wxString::FromUTF8(dir.path()),
      wxString::FromUTF8(dir.file("p.tif")), view, wxString(), -1);
  EXPECT_EQ(doc->Jobs().LiveCount(), 1u);
  ASSERT_TRUE(manager.CloseDocuments(true));
  job->execute();  // its turn comes after the close: it returns at once
  // Delivers whatever the late run may have posted before the file check, so a report to the
  // closed document would show up here.
  if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
  EXPECT_FALSE(wxFileExists(wxString::FromUTF8(dir.file("p.tif")))) << "nothing was decoded";
  job.reset();
}

TEST_F(PanoDocumentTest, AStoredCachePathIsNeverWrittenOrDeleted) {
  // A project made elsewhere: its Temp names a file of the user's, its data folder ships a file
  // under that name.
  const std::string victim = dir.file("precious.dat");
  ASSERT_TRUE(WriteFileText(victim, "keep me"));
  const std::string path = dir.file("crafted.vqp");
  velquin::PanoProjectData data;
  // The path from the project file must serve as a name at most: neither the open nor the close
  // may touch the file it points to.
  data.Temp = wxString::FromUTF8(victim);
  data.Width = 2;
  data.Height = 1;
  data.Bit = 8;
  data.Preview = wxImage(2, 1);
  std::string error;
  // Two different contents tell the files apart later: "attack" is what the project ships, and
  // "keep me" is what has to survive.
  ASSERT_TRUE(WriteFileText(victim + ".ship", "attack"));
  {
    // The save copies Temp's content; ship the attacker's bytes under the victim's name.
    velquin::PanoProjectData shipped = data;
    // Saving from the second file puts its content into the project's data folder under the name
    // precious.dat.ship.
    shipped.Temp = wxString::FromUTF8(dir.file("precious.dat.ship"));
    ASSERT_TRUE(velquin::SavePanoProject(shipped, path, VelquinApp::GetProductName(),
                                         VelquinApp::GetVersionNum(), VelquinApp::GetBuildNum(),
                                         nullptr, error))
        << error;
    // The data folder is named after the project, crafted_vqp for crafted.vqp. After the rename
    // the shipped file carries the name that the stored path ends in.
    ASSERT_EQ(std::rename((dir.file("crafted_vqp/pano/precious.dat.ship")).c_str(),
                          dir.file("crafted_vqp/pano/precious.dat").c_str()),
              0);
    // The tree itself names the victim.
    VQ::Xml::XmlNodePtr tree = velquin::BuildPanoProjectTree(
        data, path, VelquinApp::GetProductName(), VelquinApp::GetVersionNum(),
        VelquinApp::GetBuildNum());
    // Replaces the project file just saved with one that names the outside path, while the data
    // folder stays as prepared. It is written as plain XML and then encrypted in place.
    ASSERT_TRUE(VQ::Xml::SaveToFile(tree, wxString::FromUTF8(path)));
    ASSERT_TRUE(VQ::Util::Encrypt(wxString::FromUTF8(path)));
  }
  manager.CloseDocuments(true);
  // Silent, so the framework opens the given path without asking for a file.
  auto* opened = dynamic_cast<PanoDocument*>(
      manager.CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT));
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(opened->PanoReady);
  EXPECT_NE(opened->Temp, wxString::FromUTF8(victim));
  // The shipped content is copied to a file in the program's own temporary folder, and Temp names
  // that copy instead of the stored path.
  EXPECT_EQ(wxFileName(opened->Temp).GetPath(), VelquinApp::GetTempDir());
  EXPECT_EQ(ReadFileText(opened->Temp.utf8_string()), "attack");
  EXPECT_EQ(ReadFileText(victim), "keep me");
  // Copied now, because the close deletes the document that holds it.
  const wxString restored = opened->Temp;
  manager.CloseDocuments(true);
  EXPECT_EQ(ReadFileText(victim), "keep me") << "closing deletes only the document's own copy";
  EXPECT_FALSE(wxFileExists(restored));
}

TEST_F(PanoDocumentTest, ANewerDecimalVersionIsRefusedWithAMessage) {
  const std::string path = dir.file("newer.vqp");
  velquin::PanoProjectData data;
  std::string error;
  // Saved under "10.3" while the program is 10.03. Read as decimal numbers, 10.3 is the larger one
  // and must be refused; read as dotted parts, both would end in 3 and the project would open.
  ASSERT_TRUE(velquin::SavePanoProject(data, path, VelquinApp::GetProductName(), "10.3",
                                       VelquinApp::GetBuildNum(), nullptr, error))
      << error;
  manager.CloseDocuments(true);
  // The comparison makes sense only against 10.03, so any other program version skips the rest.
  if (VelquinApp::GetVersionNum() != "10.03") GTEST_SKIP() << "the version file says otherwise";
  EXPECT_EQ(manager.CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT), nullptr);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], "Your Velquin version is outdated.");
}

// The raw cache cannot come out of the data folder (here: a file size limit smaller than the
// cache, as a full temporary folder would): the open fails naming the project and the reason,
// and the project's files stay as they were, so a later open has the pixels.
TEST_F(PanoDocumentTest, AProjectWhosePixelsCannotBeRestoredDoesNotOpen) {
  const std::string cache = dir.file("cache_big"), path = dir.file("big.vqp");
  // 256 KiB, four times the limit of 64 KiB set below, while the small project file stays under
  // it. The failure therefore hits the pixels and nothing else.
  const std::string pixels(256 * 1024, 'p');
  ASSERT_TRUE(WriteFileText(cache, pixels));
  velquin::PanoProjectData data;
  data.Temp = wxString::FromUTF8(cache);
  data.Width = 2;
  data.Height = 1;
  data.Preview = wxImage(2, 1);
  std::string error;
  ASSERT_TRUE(velquin::SavePanoProject(data, path, VelquinApp::GetProductName(),
                                       VelquinApp::GetVersionNum(), VelquinApp::GetBuildNum(),
                                       nullptr, error))
      << error;
  const std::string file_before = ReadFileText(path);
  manager.CloseDocuments(true);

  wxDocument* opened = nullptr;
  {
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, which lets the process raise the soft
    // one again without special rights.
    small.rlim_cur = 64 * 1024;
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with EFBIG instead, the reason expected in the message.
    void (*previous)(int) = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    opened = manager.CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
  }
  // Checked after the limit and the signal handler are back, so a failed assertion here cannot
  // leave them in force for other tests.
  EXPECT_EQ(opened, nullptr);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_NE(prompts.messages[0].find(path), std::string::npos) << prompts.messages[0];
  EXPECT_NE(prompts.messages[0].find(std::strerror(EFBIG)), std::string::npos) << prompts.messages[0];
  // The failed open must neither move nor shorten the stored pixels, since they are what a later
  // open restores from.
  EXPECT_EQ(ReadFileText(dir.file("big_vqp/pano/cache_big")), pixels);
  EXPECT_EQ(ReadFileText(path), file_before);

  // The same project with the limit gone: it opens, and the restored cache has all the pixels.
  auto* again = dynamic_cast<PanoDocument*>(
      manager.CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ReadFileText(again->Temp.utf8_string()), pixels);
}

// A save into a folder that cannot take the project says so, naming the folder and the reason;
// the document stays modified.
TEST_F(PanoDocumentTest, AFailedSaveNamesTheFolderAndTheReason) {
  // A plain file where a folder is needed makes every path below it fail with ENOTDIR, and this
  // holds for any user, unlike missing write permission.
  ASSERT_TRUE(WriteFileText(dir.file("plain"), "a file, not a folder"));
  const std::string folder = dir.file("plain/sub");
  doc->Modify(true);
  // Called directly, so the return value can be checked along with the message.
  EXPECT_FALSE(doc->OnSaveDocument(wxString::FromUTF8(folder + "/p.vqp")));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_NE(prompts.messages[0].find("\"" + folder + "\""), std::string::npos) << prompts.messages[0];
  EXPECT_NE(prompts.messages[0].find(std::strerror(ENOTDIR)), std::string::npos)
      << prompts.messages[0];
  EXPECT_TRUE(doc->IsModified());
}

// ---- Outputs: save and share ----

struct CropCase {
  const char* name;
  int type, width, height, preview_width, preview_height;
  wxRect clip;
  // In pixels of the full panorama, whereas clip is in those of the preview.
  wxRect saved;  // the save's crop; the share always takes the whole panorama
};
// The cylinder scales by 12000 / 5000 = 2.4: 100 becomes 240, 50 becomes 120, 4800 becomes 11520
// and 1100 becomes 2640. Sphere and cube ignore the crop and are saved whole, although a smaller
// one is set.
const CropCase kCrops[] = {
    {"CylinderScaledFromThePreview", 2, 12000, 3000, 5000, 1250, {100, 50, 4800, 1100},
     {240, 120, 11520, 2640}},
    {"SphereWhole", 0, 8000, 4000, 4096, 2048, {10, 10, 100, 100}, {0, 0, 8000, 4000}},
    {"CubeWhole", 1, 6000, 1000, 3072, 512, {0, 0, 100, 100}, {0, 0, 6000, 1000}},
};
class PanoOutputCrop : public PanoDocumentTest, public ::testing::WithParamInterface<CropCase> {};
TEST_P(PanoOutputCrop, OfTheSaveAndTheShare) {
  const CropCase& c = GetParam();
  doc->Type = c.type;
  doc->Width = c.width;
  doc->Height = c.height;
  doc->PreviewWidth = c.preview_width;
  doc->PreviewHeight = c.preview_height;
  doc->ClipRect = c.clip;
  const velquin::PanoOutputSpec saved = doc->OutputSpec(true);
  EXPECT_EQ(saved.type, c.type);
  EXPECT_EQ(saved.littlePlanetFlag, 0);
  EXPECT_EQ(saved.width, c.width);
  EXPECT_EQ(saved.height, c.height);
  EXPECT_EQ(wxRect(saved.cropX, saved.cropY, saved.cropWidth, saved.cropHeight), c.saved);
  const velquin::PanoOutputSpec shared = doc->OutputSpec(false);
  EXPECT_EQ(wxRect(shared.cropX, shared.cropY, shared.cropWidth, shared.cropHeight),
            wxRect(0, 0, c.width, c.height));
}
INSTANTIATE_TEST_SUITE_P(All, PanoOutputCrop, ::testing::ValuesIn(kCrops),
                         [](const auto& i) { return std::string(i.param.name); });

std::string XmpText(const Exiv2::XmpData& xmp, const char* key) {
  // The look-up does not add the key, so a missing one reads as an empty text and can be told from
  // a stored value.
  auto it = xmp.findKey(Exiv2::XmpKey(key));
  return it == xmp.end() ? std::string() : it->toString();
}
bool HasExif(const Exiv2::ExifData& exif, const char* key) {
  // Tests for presence with findKey, because the subscript operator would create the entry it is
  // asked for.
  return exif.findKey(Exiv2::ExifKey(key)) != exif.end();
}

TEST_F(PanoDocumentTest, OutputMetadataStartsFromTheImportedFile) {
  vqLoadPanoOverEvent e = Imported(200, 100, "equirectangular");
  {
    // Adds an entry that has nothing to do with the photo sphere to the source, before the import.
    // The present XMP is read first and extended, so the projection and heading stay.
    auto file = Exiv2::ImageFactory::open(e.SourcePath.utf8_string());
    file->readMetadata();
    Exiv2::XmpData xmp = file->xmpData();
    xmp["Xmp.xmp.Rating"] = "3";
    file->setXmpData(xmp);
    file->writeMetadata();
  }
  view->ProcessEvent(e);
  // Replaces the imported entries, so that each value found in the output can be traced to this
  // test.
  doc->SourceExif.clear();
  doc->SourceExif["Exif.Image.Make"] = "Maker";
  doc->SourceExif["Exif.Image.DateTime"] = "2020:01:01 10:00:00";
  // Also overrides the latitude the import brought. Both at 0 stands for no position.
  doc->Longitude = doc->Latitude = 0;
  doc->NorthPan = -30.5;

  Exiv2::ExifData exif = doc->BuildOutputExif();
  EXPECT_EQ(exif["Exif.Image.Make"].toString(), "Maker");
  EXPECT_EQ(exif["Exif.Image.Orientation"].toLong(), 1);
  EXPECT_EQ(exif["Exif.Image.Software"].toString(),
            (VelquinApp::GetProductName() + VelquinApp::GetVersionNum()).utf8_string());
  // The source's time stamp is left out of the output, while its maker is passed on.
  EXPECT_FALSE(HasExif(exif, "Exif.Image.DateTime"));
  EXPECT_FALSE(HasExif(exif, "Exif.GPSInfo.GPSImgDirection"));
  EXPECT_FALSE(HasExif(exif, "Exif.GPSInfo.GPSImgDirectionRef"));
  EXPECT_FALSE(HasExif(exif, "Exif.GPSInfo.GPSLatitude")) << "no position at 0, 0";
  doc->Longitude = 116.99999;
  exif = doc->BuildOutputExif();
  EXPECT_EQ(exif["Exif.GPSInfo.GPSLongitudeRef"].toString(), "E");
  // 0.99999 of a degree is 59.9994 minutes, and the remaining 0.9994 of a minute is 59.964
  // seconds. They are rounded to 60 and are not carried into the minutes.
  EXPECT_EQ(exif["Exif.GPSInfo.GPSLongitude"].toString(), "116/1 59/1 60/1");
  EXPECT_FALSE(HasExif(exif, "Exif.GPSInfo.GPSImgDirection"));

  doc->Type = 0;
  Exiv2::XmpData xmp = doc->BuildGPanoXmp();
  // A heading is brought into the range from 0 and rounded: -30.5 + 360 = 329.5 gives 330.
  EXPECT_EQ(XmpText(xmp, "Xmp.GPano.PoseHeadingDegrees"), "330");
  EXPECT_EQ(XmpText(xmp, "Xmp.GPano.ProjectionType"), "equirectangular");
  EXPECT_EQ(XmpText(xmp, "Xmp.GPano.FullPanoWidthPixels"), "400");
  EXPECT_EQ(XmpText(xmp, "Xmp.GPano.CroppedAreaImageHeightPixels"), "200");
  EXPECT_EQ(XmpText(xmp, "Xmp.GPano.UsePanoramaViewer"), "True");
  EXPECT_EQ(XmpText(xmp, "Xmp.xmp.Rating"), "3") << "the source's own XMP goes along";
  EXPECT_TRUE(XmpText(xmp, "Xmp.GPano.StitchingSoftware").empty());
  EXPECT_TRUE(XmpText(xmp, "Xmp.GPano.SourcePhotosCount").empty());
  // More than two full turns: 725 - 720 = 5.
  doc->NorthPan = 725;
  doc->Type = 1;
  xmp = doc->BuildGPanoXmp();
  EXPECT_EQ(XmpText(xmp, "Xmp.GPano.ProjectionType"), "cubic");
  EXPECT_EQ(XmpText(xmp, "Xmp.GPano.PoseHeadingDegrees"), "5");
  // The full and cropped sizes go with the sphere; a cube gets its projection and heading without
  // them.
  EXPECT_TRUE(XmpText(xmp, "Xmp.GPano.FullPanoWidthPixels").empty());
  doc->Type = 3;
  // A little planet gets no XMP at all, not even the entries of its source.
  EXPECT_EQ(doc->BuildGPanoXmp().count(), 0);

  // A source that has gone: the photo-sphere keys alone, no failure.
  ASSERT_TRUE(wxRemoveFile(doc->Source));
  doc->Type = 2;
  xmp = doc->BuildGPanoXmp();
  EXPECT_EQ(XmpText(xmp, "Xmp.GPano.ProjectionType"), "cylindrical");
  EXPECT_TRUE(XmpText(xmp, "Xmp.xmp.Rating").empty());
  // The exact count shows that nothing of the vanished source is left among the photo-sphere keys.
  EXPECT_EQ(xmp.count(), 9);
}

// exiftool's or identify's output without the line end.
std::string RunTool(const std::vector<std::string>& argv) {
  std::string out = VQ::Test::RunChild(argv, {}, 60000).out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Saves through the real command and the process-wide pool: a 16-bit cylinder of 64 x 32
// whose crop on the 32 x 16 preview is {4, 2, 16, 8}, written as a 16-bit TIFF.
class PanoSaveTest : public PanoDocumentTest {
 public:
  void SetUp() override {
    PanoDocumentTest::SetUp();
    // A fatal failure in the base class only leaves its own SetUp. Without this check the lines
    // below would go on with a null document.
    if (HasFailure()) return;
    vqLoadPanoOverEvent e = Imported(32, 16, "cylindrical");
    view->ProcessEvent(e);
    doc->Bit = 16;
    // Set after the import, so the size fits the 16-bit cache written below; the preview stays 32
    // x 16 and the scale between them is 2.
    doc->Width = 64;
    doc->Height = 32;
    doc->Type = 2;
    doc->HFov = 180;
    // Doubled, this is {8, 4, 32, 16} in the panorama, hence the saved size of 32 x 16.
    doc->ClipRect = wxRect(4, 2, 16, 8);
    doc->NorthPan = -30.5;
    // Kept as a copy, because some checks come after the document is gone.
    cache = doc->Temp.utf8_string();
    // Overwrites the cache with 64 x 32 pixels of 3 bands with 2 bytes each, 12288 bytes in all,
    // as the save reads them raw.
    ASSERT_TRUE(WriteFileText(cache, std::string(64 * 32 * 3 * 2, '\x40')));
    out = dir.file("out");
    // Stands in for the save dialog: it fills in the settings a user would choose, and returning
    // true means OK.
    velquin::SetSaveOutputDialog([this](wxWindow*, const wxString& caption, SavePanoParams& p) {
      captions.push_back(caption.utf8_string());
      p.Format = velquin::kTiffFormat;
      p.BitDepth = 16;
      p.CompressType = 0;
      p.ConvertToCube = false;
      p.OpenOutfolder = false;
      p.Resolution = 300;
      p.SamepathWithSrc = false;
      p.FilePath = wxString::FromUTF8(out);
      return true;
    });
  }
  void TearDown() override {
    // The function holds a pointer to this fixture, so it has to go before the fixture does.
    velquin::SetSaveOutputDialog(nullptr);
    // Destroyed before the base class closes the documents, so no save is still running by then.
    VQ::ThreadPool::ThreadPool::DestroyInstance();
    // A job that let go of a closed project's relay on its own thread left the relay's
    // deletion to the GUI thread: it runs now, not after the test.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    PanoDocumentTest::TearDown();
  }
  // Sends the menu command through the view. The writing itself is left to a job, so a return from
  // here does not mean that the file exists.
  void Save() {
    wxCommandEvent save(wxEVT_MENU, 6258);
    view->ProcessEvent(save);
  }
  // "pano_" is the name the document proposes to the dialog, and the dialog above leaves it as it
  // is.
  std::string Saved() const { return out + "/pano_.tif"; }

  std::string cache, out;
  std::vector<std::string> captions;
};

TEST_F(PanoSaveTest, WritesTheCroppedPanoramaWithItsMetadata) {
  if (VQ::Test::FindProgram("exiftool").empty() || VQ::Test::FindProgram("identify").empty())
    GTEST_SKIP() << "exiftool or ImageMagick is not installed";
  // Started here and not in SetUp, because another test needs a save to wait in the queue first.
  ASSERT_TRUE(VQ::ThreadPool::ThreadPool::Instance()->Start());
  view->received.clear();
  Save();
  ASSERT_TRUE(prompts.messages.empty()) << prompts.messages[0];
  ASSERT_EQ(captions, std::vector<std::string>{"Save Panoramic Image"});
  // The end event reaches the view through the document, so its arrival in the record is the sign
  // that the file is complete.
  auto ended = [this] {
    for (wxEventType type : view->received)
      if (type == vqEVT_SAVE_STITCH_PANO_OVER) return true;
    return false;
  };
  ASSERT_TRUE(VQ::Test::WaitFor(ended, 60000));
  EXPECT_EQ(view->received.front(), vqEVT_REFRESH_PREVIEW);
  // A confirmed dialog stores its settings in the configuration, ready for the next save.
  EXPECT_EQ(Configuration::Instance()->SavePanoParams.FilePath, wxString::FromUTF8(out));

  EXPECT_EQ(RunTool({VQ::Test::FindProgram("identify"), "-format", "%w %h %z", Saved()}), "32 16 16");
  const std::string exiftool = VQ::Test::FindProgram("exiftool");
  // With -s3 exiftool prints the bare value and with -n the number behind it, so "-330.5" style
  // text needs no parsing; a tag that is missing gives an empty string.
  auto tag = [&](const std::string& name) {
    return RunTool({exiftool, "-n", "-s3", "-" + name, Saved()});
  };
  EXPECT_EQ(tag("ProjectionType"), "cylindrical");
  EXPECT_EQ(tag("PoseHeadingDegrees"), "330");
  EXPECT_EQ(tag("FullPanoWidthPixels"), "64") << "the document's size, not the crop's";
  EXPECT_EQ(tag("GPSLatitudeRef"), "S");
  EXPECT_EQ(tag("GPSImgDirection"), "");
  EXPECT_EQ(tag("XResolution"), "300");
  EXPECT_TRUE(wxFileExists(wxString::FromUTF8(cache))) << "the open project keeps its cache";
}

TEST_F(PanoSaveTest, ASaveJobFinishingAfterItsDocumentClosed) {
  Save();  // the process-wide pool has not started: the job waits in its queue
  ASSERT_TRUE(prompts.messages.empty()) << prompts.messages[0];
  ASSERT_TRUE(manager.CloseDocuments(true));
  // The close deleted both objects, so the pointers are cleared to keep anything later from using
  // them.
  doc = nullptr;
  view = nullptr;
  EXPECT_TRUE(wxFileExists(wxString::FromUTF8(cache))) << "the queued save still holds it";
  ASSERT_TRUE(VQ::ThreadPool::ThreadPool::Instance()->Start());
  // The save runs to its end, its completion goes nowhere, and the cache goes with the job.
  ASSERT_TRUE(VQ::Test::WaitFor(
      [this] { return wxFileExists(wxString::FromUTF8(Saved())) &&
                      !wxFileExists(wxString::FromUTF8(cache)); },
      60000));
  wxImage saved;
  ASSERT_TRUE(saved.LoadFile(wxString::FromUTF8(Saved())));
  // The job carried its own copy of the crop and sizes, so the result matches that of a save with
  // the project open.
  EXPECT_EQ(saved.GetSize(), wxSize(32, 16));
}

TEST_F(PanoSaveTest, RefusedBeforeTheImportAndCancelledByTheDialog) {
  doc->PanoReady = false;
  Save();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], "pano is not ready");
  // The refusal comes before the dialog, which was therefore not called.
  EXPECT_TRUE(captions.empty());
  doc->PanoReady = true;
  // With this set, the dialog is offered the source's folder as the output path instead of a
  // stored one.
  Configuration::Instance()->SavePanoParams.SamepathWithSrc = true;
  SavePanoParams shown;
  // Records what the dialog is offered and returns false, which means Cancel.
  velquin::SetSaveOutputDialog([&shown](wxWindow*, const wxString&, SavePanoParams& p) {
    shown = p;
    return false;
  });
  Save();
  EXPECT_EQ(shown.SourcePath, doc->Source);
  EXPECT_EQ(shown.FilePath, wxFileName(doc->Source).GetPath());
  EXPECT_EQ(shown.FileName, "pano_");
  EXPECT_EQ(shown.BitDepth, 16);
  EXPECT_FALSE(shown.IsCubic);
  EXPECT_FALSE(wxDirExists(wxString::FromUTF8(out))) << "nothing after Cancel";
  // The configuration outlives this test, so the flag is put back by hand.
  Configuration::Instance()->SavePanoParams.SamepathWithSrc = false;
}

TEST_F(PanoDocumentTest, ShareRefusesAllButTheSphere) {
  vqLoadPanoOverEvent e = Imported(300, 100, nullptr);
  view->ProcessEvent(e);
  // The 3:1 picture became a cylinder, a type for which sharing is disabled; the command is sent
  // all the same to reach the handler's own check.
  ASSERT_EQ(doc->Type, 2);
  view->received.clear();
  wxCommandEvent share(wxEVT_MENU, 6003);
  const std::string printed = VQ::Test::CaptureStdout([&] { view->ProcessEvent(share); });
  EXPECT_EQ(printed, "") << "the share command keeps standard output quiet";
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], "Please share a spherical panoramagram");
  ASSERT_FALSE(view->received.empty());
  EXPECT_EQ(view->received.front(), vqEVT_REFRESH_PREVIEW);
}

// ---- Publish ----

// Puts the publish settings back as they were.
struct KeepPublishSettings {
  // Declared first on purpose: members are initialised in this order, and the copies below read
  // through the pointer.
  Configuration* config = Configuration::Instance();
  PublishParam last = config->LastPublishParam;
  std::vector<double> sphere = config->SphereViewParams, cylinder = config->CylinderViewParams;
  // Restoring in the destructor also covers a test that a fatal assertion ends early.
  ~KeepPublishSettings() {
    config->LastPublishParam = last;
    config->SphereViewParams = sphere;
    config->CylinderViewParams = cylinder;
  }
};

struct PublishCase {
  const char* name;
  int type;
  int clip_width;  // of a 400-wide preview
  double hfov;
  // The cropped angle is the share of the full angle that the crop covers.
  int kind, cropped_hfov;
  double first_view_param;  // the stored list the type takes (sphere 1, cylinder 2, none 7)
};
// The cropped cylinder keeps 100 of 400 preview pixels, so 180 x 100 / 400 = 45 degrees. The other
// crops span the full width and keep their angle.
const PublishCase kPublishCases[] = {
    {"FullSphere", 0, 400, 360, 2, 360, 1},
    {"Cube", 1, 400, 360, 3, 360, 1},
    {"CroppedCylinder", 2, 100, 180, 1, 45, 2},
    {"LittlePlanet", 3, 400, 0, 5, 0, 7},
};
class PanoPublishSettings : public PanoDocumentTest,
                            public ::testing::WithParamInterface<PublishCase> {};
TEST_P(PanoPublishSettings, FollowTheTypeAndTheCrop) {
  const PublishCase& c = GetParam();
  KeepPublishSettings keep;
  Configuration* config = Configuration::Instance();
  // A different number in each list, so the first element alone tells which list the dialog was
  // given.
  config->SphereViewParams.assign(9, 1.0);
  config->CylinderViewParams.assign(9, 2.0);
  config->LastPublishParam.General.ViewParams.assign(9, 7.0);
  vqLoadPanoOverEvent e = Imported(400, 200, nullptr);
  view->ProcessEvent(e);
  doc->Type = c.type;
  doc->HFov = c.hfov;
  // Set after the import, which resets the crop to the whole preview.
  doc->ClipRect = wxRect(0, 0, c.clip_width, 200);
  doc->Longitude = 116.39;
  doc->Latitude = 39.9;
  PublishParam shown;
  velquin::SetPublishDialog([&](wxWindow*, const wxString& caption, const wxImage&,
                                const wxRect& clip, PublishParam& p) {
    EXPECT_EQ(caption, "Publish Panorama");
    shown = p;
    EXPECT_EQ(clip, doc->ClipRect) << "the dialog gets the unscaled crop";
    // Changed before Cancel, so the last check can show that a cancelled dialog's values are
    // dropped.
    p.General.ViewParams.assign(9, 9.0);
    return int(wxID_CANCEL);
  });
  wxCommandEvent publish(wxEVT_MENU, 6259);
  view->ProcessEvent(publish);
  // The function refers to local variables of this test, so it is taken out before they go.
  velquin::SetPublishDialog(nullptr);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(shown.ProjectionKind, c.kind);
  EXPECT_EQ(shown.CroppedHfov, c.cropped_hfov);
  ASSERT_EQ(shown.General.ViewParams.size(), 9u);
  EXPECT_EQ(shown.General.ViewParams[0], c.first_view_param);
  EXPECT_EQ(shown.VersionText, VelquinApp::GetVersionNum() + "." + VelquinApp::GetBuildNum());
  EXPECT_EQ(shown.General.ControlButtons.MapBtn.MapSettings.Longitude, 116.39);
  EXPECT_EQ(shown.General.ControlButtons.MapBtn.MapSettings.Latitude, 39.9);
  // The published size is that of the save's crop in full pixels, even though the dialog works
  // with the crop on the preview.
  EXPECT_EQ(shown.PanoWidth, doc->OutputSpec(true).cropWidth);
  EXPECT_EQ(shown.PanoHeight, doc->OutputSpec(true).cropHeight);
  EXPECT_EQ(config->SphereViewParams[0], 1.0) << "Cancel stores nothing";
}
INSTANTIATE_TEST_SUITE_P(All, PanoPublishSettings, ::testing::ValuesIn(kPublishCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PanoSaveTest, PublishStoresOnSaveAndRunsTheJobOnOk) {
  KeepPublishSettings keep;
  Configuration* config = Configuration::Instance();
  // Type 0 decides that the stored view parameters go to the sphere list checked below.
  doc->Type = 0;
  // Counts the events of one type in the view's record; it refers to the live list, so it can be
  // asked again while waiting.
  auto count = [this](wxEventType type) {
    int n = 0;
    for (wxEventType t : view->received) n += t == type ? 1 : 0;
    return n;
  };
  // "Save" keeps the settings and publishes nothing.
  velquin::SetPublishDialog([](wxWindow*, const wxString&, const wxImage&, const wxRect&,
                               PublishParam& p) {
    p.General.ViewParams.assign(9, 4.0);
    p.Format.FileName = "stored";
    // The dialog's result for its "Save" button, which differs from both OK and Cancel.
    return 8051;
  });
  view->received.clear();
  wxCommandEvent publish(wxEVT_MENU, 6259);
  view->ProcessEvent(publish);
  EXPECT_EQ(config->LastPublishParam.Format.FileName, "stored");
  ASSERT_EQ(config->SphereViewParams.size(), 9u);
  EXPECT_EQ(config->SphereViewParams[0], 4.0);
  EXPECT_EQ(count(vqEVT_SHOW_PROGRESS), 0);

  // "Publish": the job runs with the dialog's settings (a tour without a name, refused at once)
  // and its end reaches the view.
  velquin::SetPublishDialog([](wxWindow*, const wxString&, const wxImage&, const wxRect&,
                               PublishParam& p) {
    // An empty name makes the job fail early, so its start and its end can be tested without
    // producing a tour.
    p.Format.FileName.clear();
    return int(wxID_OK);
  });
  ASSERT_TRUE(VQ::ThreadPool::ThreadPool::Instance()->Start());
  view->ProcessEvent(publish);
  // The dialog ran inside the call above, so it can be taken out while the job is still working.
  velquin::SetPublishDialog(nullptr);
  EXPECT_EQ(count(vqEVT_SHOW_PROGRESS), 1);
  ASSERT_TRUE(VQ::Test::WaitFor([&] { return count(vqEVT_PUBLISH_STITCH_PANO_OVER) == 1; }, 60000));
  // OK stores the settings as well, so the name saved before is replaced by the empty one.
  EXPECT_TRUE(config->LastPublishParam.Format.FileName.empty());

  // The refusal has to come ahead of the dialog here too.
  doc->PanoReady = false;
  view->ProcessEvent(publish);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], "pano is not ready");
}

}  // namespace
