// The stitch project on disk: a save read back field by field (also under a German locale),
// the cipher and the data folder, photo references, the version and open-error tables, the
// preview's precedence, a save killed at several points, and the open job's progress.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "datamodel/image_pool.h"
#include "platform/owned_temp.h"
#include "support/child_process.h"
#include "support/locales.h"
#include "support/temp_dir.h"
#include "threadpool/progressevent.h"
#include "util/computeexpressions.h"
#include "util/imagescramble.h"
#include "velquin/stitchproject/open_document_job.h"
#include "velquin/stitchproject/project_file.h"
#include "xml/xmlnode.h"

namespace {


using VQ::Test::TempDir;

// The tests save and open with these same values, so a project written here passes the version
// check: 10.03 splits into major 10 and minor 3. The build number is passed to the save alone; the
// readers take just the name and the version.
const wxString kProduct = "Velquin", kVersion = "10.03", kBuild = "5436";

// Converts explicitly from UTF-8, so paths and literals do not go through the C locale's encoding,
// which the German test changes.
wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// Takes the PNG handler as the sign that all handlers are registered, so repeated calls add
// nothing. Without the handlers wxImage could neither write the sample photos nor load the stored
// TIFF panorama.
void EnsureHandlers() {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
}

// The default size of 40 x 30 matches the Width and Height that Sample puts in its image
// parameters. A failed write is recorded by EXPECT, but the path is still returned and the caller
// goes on.
std::string WritePhoto(const std::string& path, int w = 40, int h = 30) {
  EnsureHandlers();
  wxImage image(w, h);
  image.SetRGB(wxRect(0, 0, w, h), 90, 120, 150);
  EXPECT_TRUE(image.SaveFile(W(path), wxBITMAP_TYPE_PNG));
  return path;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// A project with something in every element: photos beside the project and in a sub-folder,
// a match pair, camera and shift parameters, the panorama settings, current parameters,
// patches, a location and a preview.
StitchProjectData Sample(const std::string& folder, int photos = 2) {
  StitchProjectData d;
  std::vector<std::string> paths;
  std::filesystem::create_directories(folder + "/Photos");
  for (int i = 0; i < photos; ++i) {
    // Even photos lie beside the project and odd ones in Photos, so two photos exercise both the
    // bare-name and the full-path reference. With one photo just p0 exists, and the whole folder
    // can be moved.
    const std::string p = i % 2 == 0 ? folder + "/p" + std::to_string(i) + ".png"
                                     : folder + "/Photos/p" + std::to_string(i) + ".png";
    // A photo that is already there is kept, so a second call on the same folder, as the child
    // processes make, leaves the files of the first untouched.
    if (!Exists(p)) WritePhoto(p);
    SourceImage image(p);
    // Photo 0 is enabled and shifted, photo 1 is neither, so each flag is read back once as true
    // and once as false.
    image.Enable = i != 1;
    image.Shift = i == 0;
    image.Orientation = 6;
    image.Info.Type = 0;
    // Nine significant digits: a writer limited to the usual six would store 123.457 and fail the
    // exact comparison in ExpectSame.
    image.Info.HFov = 123.456789;
    image.Info.VFov = 90;
    image.Info.Center_X = 15;
    image.Info.Center_Y = 20;
    image.Info.Radius = 14;
    image.Info.Clamp(30, 40);
    d.Model.AppendImage(image);
    ImageParam param;
    param.Yaw = 10.5 * i;
    param.Hfov = 360;
    param.Width = 40;
    param.Height = 30;
    // Small enough that a fixed format with six decimals would store 0.000000. The save test looks
    // for the literal text 1e-07 in the file.
    param.gain_R = 1e-07;
    param.expos_correct_ref_idx = 2;
    param.Tilt = true;
    d.Model.SetImageParam(p, param);
    ShiftParam shift;
    shift.src_img_type = 1;
    // 0.1 has no exact binary form, so this shows whether a float survives the way through text
    // and back without a changed last bit.
    shift.src_opt_hfov = 0.1f;
    shift.dst_img_w = 77;
    d.Model.SetShiftParam(p, shift);
    paths.push_back(p);
    d.CurrentImages.push_back(image);
    d.CurrentParams.push_back(param);
    d.CurrentShifts.push_back(shift);
  }
  // A pair needs two names, so the one-photo sample has none. The same point is stored twice, and
  // ExpectSame compares the number of points as well as the first one's values.
  if (photos >= 2) {
    MatchPoint m;
    m.Left_X = 1.25;
    m.Left_Y = 2.5;
    m.Right_X = 3.75;
    m.Right_Y = 4;
    m.Dist = 0.5f;
    m.SysOrUser = 1;
    d.Model.SetMatchPoints(paths[0], paths[1], {m, m});
  }
  CommParam comm;
  // ExpectSame checks this value, the false flag below and the match point's numbers as literals,
  // so a change here has to be made there too.
  comm.sph_pano_hfov_right = 359.5;
  comm.bOriginal_opt = false;
  d.Model.SetCommParam(comm);
  d.CurrentComm = comm;
  d.HFov = 360;
  d.Type = 2;
  d.CustomHeight = 1234;
  d.ClipX = 1;
  d.ClipY = 2;
  d.ClipWidth = 300;
  d.ClipHeight = 100;
  d.CeilDegree = 30;
  d.FloorDegree = 45;
  d.Longitude = -122.42;
  d.Latitude = 37.75;
  d.NorthPan = 12.345678;
  d.Skew = true;
  // ExpectSame compares 320 x 160 x 3 = 153600 bytes of this image, and the step test paints over
  // the same rectangle; the size is therefore fixed in several places.
  d.Preview = wxImage(320, 160);
  d.Preview.SetRGB(wxRect(0, 0, 320, 160), 200, 10, 40);
  d.Ceiling = wxImage(16, 16);
  d.Floor = wxImage(8, 8);
  return d;
}

// Passes no progress receiver and lets an exception from the reader through to the test. A read
// can also change the disk: opening a project clears the temporaries that a killed save left
// beside it.
StitchProjectData Read(const std::string& path) {
  StitchProjectData d;
  velquin::ReadStitchProject(path, kProduct, kVersion, d, nullptr);
  return d;
}

// Here a is the project that was saved and b the one read back. It expects a two-photo Sample,
// because several checks use that sample's literal values. A failed ASSERT leaves this helper
// only; the calling test continues.
void ExpectSame(const StitchProjectData& a, const StitchProjectData& b) {
  ASSERT_EQ(a.Model.GetImageCount(), b.Model.GetImageCount());
  for (std::size_t i = 0; i < a.Model.GetImageCount(); ++i) {
    const SourceImage x = a.Model.GetImageAt(i), y = b.Model.GetImageAt(i);
    EXPECT_EQ(x.FileName, y.FileName);
    EXPECT_EQ(x.Enable, y.Enable);
    EXPECT_EQ(x.Shift, y.Shift);
    EXPECT_EQ(x.Orientation, y.Orientation);
    EXPECT_EQ(x.Info.HFov, y.Info.HFov);
    EXPECT_EQ(x.Info.Radius, y.Info.Radius);
    ImageParam p, q;
    // Parameters are looked up by file name, not by index, so the reader must restore the very
    // same path for them to be found; 1 means found.
    ASSERT_EQ(b.Model.GetImageParam(x.FileName, q), 1);
    a.Model.GetImageParam(x.FileName, p);
    EXPECT_EQ(p.Yaw, q.Yaw);
    EXPECT_EQ(p.gain_R, q.gain_R);
    EXPECT_EQ(p.expos_correct_ref_idx, q.expos_correct_ref_idx);
    EXPECT_EQ(p.Tilt, q.Tilt);
    ShiftParam s, t;
    a.Model.GetShiftParam(x.FileName, s);
    b.Model.GetShiftParam(x.FileName, t);
    EXPECT_EQ(s.src_opt_hfov, t.src_opt_hfov);
    EXPECT_EQ(s.dst_img_w, t.dst_img_w);
  }
  if (a.Model.GetImageCount() >= 2) {
    std::vector<MatchPoint> pa, pb;
    const std::string l = a.Model.GetImageAt(0).FileName, r = a.Model.GetImageAt(1).FileName;
    ASSERT_EQ(b.Model.GetMatchPoints(l, r, pb), 1);
    a.Model.GetMatchPoints(l, r, pa);
    ASSERT_EQ(pa.size(), pb.size());
    EXPECT_EQ(pb[0].Left_X, 1.25);
    EXPECT_EQ(pb[0].Dist, 0.5f);
    EXPECT_EQ(pb[0].SysOrUser, 1);
  }
  EXPECT_EQ(b.Model.GetCommParam().sph_pano_hfov_right, 359.5);
  EXPECT_FALSE(b.Model.GetCommParam().bOriginal_opt);
  EXPECT_EQ(a.HFov, b.HFov);
  EXPECT_EQ(a.Type, b.Type);
  EXPECT_EQ(a.CustomHeight, b.CustomHeight);
  EXPECT_EQ(a.ClipWidth, b.ClipWidth);
  EXPECT_EQ(a.ClipY, b.ClipY);
  EXPECT_EQ(a.CeilDegree, b.CeilDegree);
  EXPECT_EQ(a.FloorDegree, b.FloorDegree);
  EXPECT_EQ(a.Longitude, b.Longitude);
  EXPECT_EQ(a.NorthPan, b.NorthPan);
  EXPECT_EQ(a.Skew, b.Skew);
  ASSERT_EQ(b.CurrentImages.size(), a.CurrentImages.size());
  ASSERT_EQ(b.CurrentParams.size(), a.CurrentParams.size());
  EXPECT_EQ(b.CurrentParams.back().Yaw, a.CurrentParams.back().Yaw);
  // The model's own list returned the saved 1e-07 above, while the current list comes back with
  // the default of 1. The two lists are read by different rules.
  EXPECT_EQ(b.CurrentParams.back().gain_R, 1.0) << "current exposure values are not read";
  EXPECT_EQ(b.CurrentShifts.back().src_opt_hfov, a.CurrentShifts.back().src_opt_hfov);
  EXPECT_EQ(b.CurrentComm.sph_pano_hfov_right, 359.5);
  ASSERT_TRUE(b.Preview.IsOk());
  EXPECT_EQ(b.Preview.GetWidth(), a.Preview.GetWidth());
  EXPECT_EQ(0, memcmp(a.Preview.GetData(), b.Preview.GetData(), 320 * 160 * 3))
      << "unscrambled again";
  EXPECT_EQ(b.Ceiling.GetWidth(), 16);
  EXPECT_EQ(b.Floor.GetWidth(), 8);
}

// Gives each test its own project folder and points the process-wide image pool at a private swap
// folder, handing the earlier folder back afterwards. Tests that derive from it share the Save
// helper and the last error text.
class ProjectFile : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureHandlers();
    previous_swap_ = ImagePool::Instance()->SetSwapFolder(swap_.path());
  }
  void TearDown() override {
    // The pool is emptied while it still uses this test's swap folder, then gets its earlier one
    // back. The temporary folder is deleted with the fixture, after TearDown, when the pool no
    // longer refers to it.
    ImagePool::Instance()->Clear();
    ImagePool::Instance()->SetSwapFolder(previous_swap_);
  }
  // Copies the error text out on success as well as on failure, so last_error belongs to the
  // latest call. The default hooks are empty: nothing is asked, nothing extra is written and no
  // step is reported.
  bool Save(const StitchProjectData& d, const std::string& path,
            velquin::SaveHooks hooks = {}) {
    std::string error;
    const bool ok = velquin::SaveStitchProject(d, path, kProduct, kVersion, kBuild, hooks, error);
    last_error = error;
    return ok;
  }

  TempDir dir;
  std::string last_error;

 private:
  TempDir swap_;
  std::string previous_swap_;
};

TEST_F(ProjectFile, ASaveReadsBackFieldByField) {
  const StitchProjectData saved = Sample(dir.path());
  const std::string path = dir.file("trip.vq");
  velquin::SaveHooks hooks;
  // The save calls this with the path at which the edit file belongs and takes the result as
  // success or failure. What is written here must turn up as trip_vq/trip.pe below.
  hooks.write_edit_file = [](const wxString& p) {
    return VQ::Test::WriteFileText(p.utf8_string(), "<VeroDedi/>");
  };
  ASSERT_TRUE(Save(saved, path, hooks)) << last_error;

  const std::string raw = VQ::Test::ReadFileText(path);
  // The cipher works on blocks of eight bytes, so the stored length is a multiple of eight
  // whatever the length of the XML.
  EXPECT_EQ(raw.size() % 8, 0u);
  EXPECT_FALSE(VQ::Xml::ParseString(VQ::Xml::NewElement(), W(raw))) << "enciphered";
  // The data folder takes its name from the project file: trip.vq gives trip_vq. The mask and
  // bmask folders are expected even though the sample adds no masks.
  for (const char* f : {"trip_vq/mask", "trip_vq/pano/pano.tif", "trip_vq/bmask",
                        "trip_vq/c&f/ceil.png", "trip_vq/c&f/floor.png", "trip_vq/trip.pe"}) {
    EXPECT_TRUE(Exists(dir.file(f))) << f;
  }
  wxImage stored(W(dir.file("trip_vq/pano/pano.tif")));
  ASSERT_TRUE(stored.IsOk());
  // The sample preview has one colour throughout, so moving whole pixels about would leave it
  // identical; the stored bytes themselves must differ.
  EXPECT_NE(0, memcmp(stored.GetData(), saved.Preview.GetData(), 320 * 160 * 3)) << "scrambled";
  // A finished save must have renamed or removed each of its temporaries.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }

  // The photo beside the project is named bare; the other one by its full path.
  wxString text;
  ASSERT_TRUE(VQ::Util::DecryptFileToString(W(path), &text));
  EXPECT_NE(text.Find("ArchiveRelative=\"true\" FileName=\"p0.png\""), wxNOT_FOUND) << text;
  EXPECT_NE(text.Find("ArchiveRelative=\"false\" FileName=\"" + W(dir.file("Photos/p1.png"))),
            wxNOT_FOUND);
  // Numbers are written in their short form: an exponent for the small one, and 360 without
  // decimals.
  EXPECT_NE(text.Find("gain_R=\"1e-07\""), wxNOT_FOUND);
  EXPECT_NE(text.Find("Hfov=\"360\""), wxNOT_FOUND);

  ExpectSame(saved, Read(path));
}

TEST_F(ProjectFile, AGermanNumericLocaleChangesNothing) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"de_DE.UTF-8"});
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  VQ::Test::UseLocales use(locales);
  // The name is copied into a string because the buffer setlocale returns may be overwritten by
  // the next call.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  const StitchProjectData saved = Sample(dir.path());
  const bool ok = Save(saved, dir.file("de.vq"));
  // The read happens under the German locale too, so both directions are tested. After a failed
  // save it is skipped, since reading a file that is not there would throw before the locale is
  // put back.
  const StitchProjectData read = ok ? Read(dir.file("de.vq")) : StitchProjectData();
  wxString text;
  VQ::Util::DecryptFileToString(W(dir.file("de.vq")), &text);
  // Restored before the assertions: a failing ASSERT returns at once and would leave later tests
  // in the German locale.
  std::setlocale(LC_ALL, previous.c_str());
  ASSERT_TRUE(ok) << last_error;
  // With the locale's decimal comma this would read -122,42, which the reader would cut short or
  // refuse.
  EXPECT_NE(text.Find("Longitude=\"-122.42\""), wxNOT_FOUND) << text;
  ExpectSame(saved, read);
}

// With one photo the reference is a bare name. After the rename folder a is gone, so p0.png can be
// found only by joining the name to the folder the project is in now.
TEST_F(ProjectFile, AMovedProjectWithItsPhotoStaysReadable) {
  std::filesystem::create_directories(dir.file("a"));
  StitchProjectData d = Sample(dir.file("a"), 1);
  ASSERT_TRUE(Save(d, dir.file("a/p.vq"))) << last_error;
  std::filesystem::rename(dir.file("a"), dir.file("b"));
  const StitchProjectData read = Read(dir.file("b/p.vq"));
  ASSERT_EQ(read.Model.GetImageCount(), 1u);
  EXPECT_EQ(read.Model.GetImageAt(0).FileName, dir.file("b/p0.png"));
}

// The refusals by name and version, and the accepted versions.
TEST(ProjectVersion, Table) {
  struct Case {
    const char* name;
    const char* version;
    const char* refusal;
  };
  const Case cases[] = {
      {"Velquin", "5.9", "This project file version is outdated."},
      {"Velquin", "10.04", "Your Velquin version is outdated."},
      {"Velquin", "11.0", "Your Velquin version is outdated."},
      {"Velquin", "9.99", ""},
      {"Velquin", "6", ""},
      {"Velquin", "10.3", ""},
      {"Velquin", "10.03", ""},
      {"VELQUIN", "10.0", ""},
      {"Velquin2", "10.0", "This file is possiblely not Velquin project file."},
      {"Velquin", "x.1", "This project file version is outdated."},
      {"Velquin", "99999999999.0", "This project file version is outdated."},
  };
  // An empty refusal means accepted. Major and minor are compared as whole numbers: 10.04 gives 4
  // > 3 and is too new, 10.3 equals 10.03, and 9.99 passes because its major is lower. Text that
  // is no number, or one too large to hold, counts as outdated rather than as newer. Letter case
  // in the name is ignored.
  for (const Case& c : cases) {
    EXPECT_STREQ(velquin::CheckProjectVersion(c.name, c.version, "Velquin", "10.03"), c.refusal)
        << c.name << " " << c.version;
  }
  // A leading space is skipped, and the minor part 03 becomes 3, not a decimal fraction.
  const velquin::ProjectVersion v = velquin::SplitVersion(" 10.03");
  EXPECT_EQ(v.major, 10u);
  EXPECT_EQ(v.minor, 3u);
}

// What the open job reports, by what is wrong with the file.
struct OpenCase {
  // The name becomes part of the test's name, arrange puts the file on disk in its broken state,
  // and message is the exact text the job has to report.
  const char* name;
  std::function<void(const std::string& folder, const std::string& path)> arrange;
  const char* message;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenErrors : public ProjectFile, public ::testing::WithParamInterface<OpenCase> {};

// Records what the job sends.
class Receiver : public wxEvtHandler {
 public:
  // Events are stored as copies, because the originals are gone once their handlers return. The
  // lambdas hold this object's address, so a receiver has to stay where it was created.
  Receiver() {
    Bind(vqEVT_OPEN_DOCUMENT_OVER, [this](vqOpenDocumentOverEvent& e) { over.push_back(e); });
    Bind(vqEVT_PROGRESS, [this](vqProgressEvent& e) {
      percents.push_back(e.GetPercent());
    });
  }
  std::vector<vqOpenDocumentOverEvent> over;
  std::vector<int> percents;
};

// Runs the job in the test's own thread, without a pool. Events that were queued arrive when the
// application processes its pending ones, which must happen while the receiver still exists. If no
// completion event came, a default one is returned.
vqOpenDocumentOverEvent RunOpen(const std::string& path, std::vector<int>* percents = nullptr) {
  Receiver receiver;
  velquin::OpenDocumentJob job(&receiver, W(path), kProduct, kVersion);
  job.execute();
  if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
  if (percents) *percents = receiver.percents;
  return receiver.over.empty() ? vqOpenDocumentOverEvent() : receiver.over[0];
}

// Besides the message, this checks that a failed open hands over an empty project: no images and
// no preview from a half-finished read.
TEST_P(OpenErrors, FailWithTheirMessageAndNothingElse) {
  const std::string path = dir.file("x.vq");
  GetParam().arrange(dir.path(), path);
  const vqOpenDocumentOverEvent over = RunOpen(path);
  EXPECT_EQ(over.Result, -1);
  EXPECT_EQ(over.Message.utf8_string(), GetParam().message);
  EXPECT_EQ(over.Path.utf8_string(), path);
  EXPECT_EQ(over.Project.Model.GetImageCount(), 0u);
  EXPECT_FALSE(over.Project.Preview.IsOk());
}

// Writes the plain text first and then enciphers that file in place, so a test can make a project
// file with contents no save would produce.
bool Encipher(const std::string& path, const std::string& text) {
  return VQ::Test::WriteFileText(path, text) && VQ::Util::Encrypt(W(path));
}

// The two plain files fail at different stages. The text <Project/> has 10 bytes, not a multiple
// of 8, and is refused while loading. The text <Projec/ has exactly 8, so it is deciphered as one
// block, and the meaningless result then fails in the parser.
const OpenCase kOpenCases[] = {
    {"Missing", [](const std::string&, const std::string&) {}, "Failed to load document file!"},
    {"PlainOddLength",
     [](const std::string&, const std::string& p) { VQ::Test::WriteFileText(p, "<Project/>"); },
     "Failed to load document file!"},
    {"PlainOfEightBytes",
     [](const std::string&, const std::string& p) { VQ::Test::WriteFileText(p, "<Projec/"); },
     "Failed to parse document file!"},
    {"EmptyEnciphered", [](const std::string&, const std::string& p) { Encipher(p, ""); },
     "Failed to parse document file!"},
    {"OtherProduct",
     [](const std::string&, const std::string& p) {
       Encipher(p, "<Project Name=\"Other\" Version=\"10.0\"/>");
     },
     "This file is possiblely not Velquin project file."},
    {"MovedCurrentPhoto",
     [](const std::string& folder, const std::string& p) {
       // The photo is removed after a good save. The current list insists on its photos and
       // refuses the whole project, whereas a photo missing from the model's list is merely
       // dropped, as the test of unusable lists shows.
       StitchProjectData d = Sample(folder, 1);
       std::string error;
       velquin::SaveStitchProject(d, p, kProduct, kVersion, kBuild, {}, error);
       std::filesystem::remove(folder + "/p0.png");
     },
     "Can't find source image!"},
};
INSTANTIATE_TEST_SUITE_P(All, OpenErrors, ::testing::ValuesIn(kOpenCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The project is saved first because the save creates the bmask folder into which the bad file is
// put. The message comes from the image reader, so the test asks only that there is one.
TEST_F(ProjectFile, ABadBlendMaskGivesTheReadersOwnText) {
  std::string error;
  ASSERT_TRUE(velquin::SaveStitchProject(StitchProjectData(), dir.file("x.vq"), kProduct,
                                         kVersion, kBuild, {}, error));
  VQ::Test::WriteFileText(dir.file("x_vq/bmask/0.tiff"), "not a tiff");
  const vqOpenDocumentOverEvent over = RunOpen(dir.file("x.vq"));
  EXPECT_EQ(over.Result, -1);
  EXPECT_FALSE(over.Message.empty());
}

TEST_F(ProjectFile, ProgressRunsFromOneTo99AndOrigBeatsPano) {
  StitchProjectData d = Sample(dir.path(), 1);
  ASSERT_TRUE(Save(d, dir.file("o.vq"))) << last_error;
  // Orig is 50 wide and the saved panorama 320, so the width of the loaded preview tells which
  // file was taken.
  wxImage orig(50, 25);
  orig.SetRGB(wxRect(0, 0, 50, 25), 1, 2, 3);
  // The reader unscrambles what it loads, so the planted file must be stored scrambled for its
  // colours to come back as 1, 2, 3.
  wxImage scrambled = orig.Copy();
  ASSERT_TRUE(VQ::Util::ScrambleImageRows(scrambled, true));
  ASSERT_TRUE(scrambled.SaveFile(W(dir.file("o_vq/pano/orig.tif")), wxBITMAP_TYPE_TIFF));
  std::vector<int> percents;
  const vqOpenDocumentOverEvent over = RunOpen(dir.file("o.vq"), &percents);
  ASSERT_EQ(over.Result, 0) << over.Message;
  EXPECT_EQ(over.Project.Preview.GetWidth(), 50);
  EXPECT_EQ(over.Project.Preview.GetRed(3, 3), 1);
  // The whole sequence is compared, so a stage added to or removed from the open job changes this
  // list.
  EXPECT_EQ(percents, (std::vector<int>{1, 10, 20, 30, 40, 50, 60, 80, 99}));
}

TEST_F(ProjectFile, ListsThatCannotBeUsedReadAsEmptyOrDropped) {
  StitchProjectData d = Sample(dir.path(), 2);
  // Only the second entry loses its size, yet the whole current list is expected to read as empty.
  // The first entry is valid, which shows that one bad entry is enough.
  d.CurrentParams[1].Width = 0;
  d.CurrentParams[1].Height = 0;
  ASSERT_TRUE(Save(d, dir.file("s.vq"))) << last_error;
  // A renamed project file finds no data folder: it opens without its images.
  std::filesystem::copy_file(dir.file("s.vq"), dir.file("renamed.vq"));
  const StitchProjectData renamed = Read(dir.file("renamed.vq"));
  EXPECT_FALSE(renamed.Preview.IsOk());
  EXPECT_FALSE(renamed.Ceiling.IsOk());
  const StitchProjectData read = Read(dir.file("s.vq"));
  EXPECT_TRUE(read.CurrentParams.empty()) << "one entry without size empties the list";
  EXPECT_FALSE(read.Preview.IsOk()) << "and the preview goes with it";
  EXPECT_EQ(read.CurrentShifts.size(), 2u);
  EXPECT_EQ(read.Model.GetImageParamCount(), 2u) << "the model's list is another list";

  // A model photo that is gone is dropped, with its pair and parameters; the rest stays.
  std::filesystem::remove(dir.file("Photos/p1.png"));
  wxString text;
  ASSERT_TRUE(VQ::Util::DecryptFileToString(W(dir.file("s.vq")), &text));
  // Everything before the current list is kept and the root element closed again, so the shortened
  // text is still well-formed XML. The model part with both photos is left in it.
  const int cut = text.Find("<CurrentStitchParam>");
  ASSERT_NE(cut, wxNOT_FOUND);
  // The current list would refuse the project; this file has none.
  const wxString without = text.Mid(0, cut) + "</Project>";
  ASSERT_TRUE(Encipher(dir.file("t.vq"), without.utf8_string()));
  const StitchProjectData dropped = Read(dir.file("t.vq"));
  ASSERT_EQ(dropped.Model.GetImageCount(), 1u);
  EXPECT_EQ(dropped.Model.GetImageParamCount(), 1u);
  std::vector<MatchPoint> none;
  // With one of its photos dropped the pair is unknown to the model, which answers -1 instead of
  // the 1 for a pair it has.
  EXPECT_EQ(dropped.Model.GetMatchPoints(dir.file("p0.png"), dir.file("Photos/p1.png"), none), -1);
}

TEST_F(ProjectFile, ARelativeReferenceIsABareNameOnly) {
  // A relative reference is joined to the project's folder only if it has no folder part. Anything
  // that could lead out of that folder or into another gives an empty string, while a full path is
  // returned unchanged.
  EXPECT_EQ(ResolvePhotoReference(true, "a.jpg", "/p"), "/p/a.jpg");
  EXPECT_EQ(ResolvePhotoReference(true, "../a.jpg", "/p"), "");
  EXPECT_EQ(ResolvePhotoReference(true, "s/a.jpg", "/p"), "");
  EXPECT_EQ(ResolvePhotoReference(true, "..", "/p"), "");
  EXPECT_EQ(ResolvePhotoReference(false, "/q/a.jpg", "/p"), "/q/a.jpg");
  // Only "true" is true.
  VQ::Xml::XmlNodePtr e = VQ::Xml::NewElement();
  e->SetName("Param");
  VQ::Xml::AddAttribute("Tilt", "True", e);
  VQ::Xml::AddAttribute("Trans", "1", e);
  VQ::Xml::AddAttribute("B_Use_Mask", "true", e);
  ImageParam p;
  p.ReadXml(e);
  EXPECT_FALSE(p.Tilt);
  EXPECT_FALSE(p.Trans);
  EXPECT_TRUE(p.B_Use_Mask);
  // Attributes that are absent from the element leave the defaults in place: -1 for the reference
  // index and 1 for the gain.
  EXPECT_EQ(p.expos_correct_ref_idx, -1);
  EXPECT_EQ(p.gain_G, 1.0);
}

TEST_F(ProjectFile, AForeignFolderInTheWayIsReplacedOnlyAfterYes) {
  // The folder has the name the save needs, but there is no f.vq beside it, so it cannot be taken
  // for an earlier save's data.
  std::filesystem::create_directories(dir.file("f_vq"));
  VQ::Test::WriteFileText(dir.file("f_vq/mine.txt"), "the user's");
  velquin::SaveHooks no;
  no.confirm_replace = [](const std::string&) { return false; };
  // After a no, neither the folder nor the project file may have changed; after a yes, the folder
  // is replaced as a whole, not merged, so the user's file is gone.
  EXPECT_FALSE(Save(StitchProjectData(), dir.file("f.vq"), no));
  EXPECT_EQ(VQ::Test::ReadFileText(dir.file("f_vq/mine.txt")), "the user's");
  EXPECT_FALSE(Exists(dir.file("f.vq")));
  velquin::SaveHooks yes;
  yes.confirm_replace = [](const std::string&) { return true; };
  EXPECT_TRUE(Save(StitchProjectData(), dir.file("f.vq"), yes)) << last_error;
  EXPECT_FALSE(Exists(dir.file("f_vq/mine.txt")));
  EXPECT_TRUE(Exists(dir.file("f_vq/pano")));
}

TEST_F(ProjectFile, AFailedSaveLeavesThePreviousProjectByteForByte) {
  StitchProjectData d = Sample(dir.path(), 1);
  ASSERT_TRUE(Save(d, dir.file("k.vq"))) << last_error;
  const std::string before = VQ::Test::ReadFileText(dir.file("k.vq"));
  const std::string pano = VQ::Test::ReadFileText(dir.file("k_vq/pano/pano.tif"));
  velquin::SaveHooks failing;
  failing.write_edit_file = [](const wxString&) { return false; };
  // The second save differs from the first, so if any part of it reached the project file the byte
  // comparison would show it.
  d.HFov = 90;
  EXPECT_FALSE(Save(d, dir.file("k.vq"), failing));
  EXPECT_EQ(last_error, "save verodedi param error!");
  EXPECT_EQ(VQ::Test::ReadFileText(dir.file("k.vq")), before);
  EXPECT_EQ(VQ::Test::ReadFileText(dir.file("k_vq/pano/pano.tif")), pano);
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

// The child side of the kill test: saves the project at $VQ_SAVE_CHILD over and over, each
// save with HFov = its number, until it is killed.
TEST(ProjectSaveChild, SavesUntilKilled) {
  // The variable is set by the parent test alone; in an ordinary run the test skips itself and its
  // endless loop is not entered.
  const char* path = std::getenv("VQ_SAVE_CHILD");
  if (!path) GTEST_SKIP() << "run by the kill test as its child";
  EnsureHandlers();
  TempDir swap;
  ImagePool::Instance()->SetSwapFolder(swap.path());
  StitchProjectData d = Sample(velquin::ProjectFolder(path), 2);
  d.Preview = wxImage(3000, 1500);  // a large preview makes each save take a while
  // There is no end condition. The loop is left by the parent's SIGKILL, or by a failed save,
  // which is reported as a failure.
  for (int n = 1;; ++n) {
    d.HFov = n;
    std::string error;
    if (!velquin::SaveStitchProject(d, path, kProduct, kVersion, kBuild, {}, error)) {
      ADD_FAILURE() << error;
      return;
    }
  }
}

// Wherever a save is killed, the project on disk opens: the one before or the new one.
TEST_F(ProjectFile, ASaveKilledAnywhereLeavesAProjectThatOpens) {
  const std::string path = dir.file("big.vq");
  ASSERT_TRUE(Save(Sample(dir.path(), 2), path)) << last_error;
  char self[4096];
  // readlink does not add a terminating zero, so one byte of the buffer is held back for the one
  // written below.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  // Kill points: as soon as a temporary folder exists, as soon as the temporary project file
  // (inside it) exists, and after a few complete saves.
  // The killed child cannot remove its folders: they go with this test's folder.
  const std::string child_tmp = dir.file("child-tmp");
  ASSERT_TRUE(std::filesystem::create_directory(child_tmp));
  for (const char* wait_for : {"_vq.tmp", "_vq.tmp/.project", "saves"}) {
    VQ::Test::ChildProcess child({self, "--gtest_filter=ProjectSaveChild.SavesUntilKilled"},
                                 {{"VQ_SAVE_CHILD", path}, {"TMPDIR", child_tmp}});
    ASSERT_TRUE(child.Start());
    // Kept for the failure message only; by the time it is read the child may already have saved.
    const double hfov_before = Read(path).HFov;
    bool seen = false;
    // Polls without sleeping, because a temporary may exist for a very short time. The count and
    // the check on the child keep a missed moment from hanging the test.
    for (int i = 0; i < 200000 && child.Running() && !seen; ++i) {
      if (std::string(wait_for) == "saves") {
        try {
          // The parent's project has HFov 360 and the child counts from 1, so a value from 3 up to
          // below 360 is one that the child has saved. A read that fails during a running save is
          // simply tried again.
          seen = Read(path).HFov >= 3 && Read(path).HFov < 360;
        } catch (...) {
        }
      } else {
        const std::string w = wait_for;
        // Splits the kill point at the slash: "_vq.tmp/.project" gives the folder part "_vq.tmp"
        // and the inner path "/.project". Without a slash the inner path is empty and the folder's
        // existence is enough.
        const std::string folder_part = w.substr(0, w.find('/'));
        const std::string inside = w.find('/') == std::string::npos ? "" : w.substr(w.find('/'));
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
          if (e.path().filename().string().find(folder_part) != std::string::npos &&
              (inside.empty() || Exists(e.path().string() + inside)))
            seen = true;
        }
      }
    }
    ::kill(child.pid(), SIGKILL);
    // Waits for the child to be gone before the project is read, so that it is judged as the kill
    // left it.
    child.Wait(10000);
    EXPECT_TRUE(seen) << wait_for;
    StitchProjectData read;
    ASSERT_NO_THROW(read = Read(path)) << wait_for;
    // Either project is acceptable: the parent's with 360, or one of the child's, whose numbers
    // start at 1.
    EXPECT_GE(read.HFov, 1) << wait_for << " (before: " << hfov_before << ")";
    EXPECT_EQ(read.Model.GetImageCount(), 2u) << wait_for;
    // A killed save leaves its temporaries beside the project; the next run starts clean.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      // Without this the next round would find the old temporary at once and kill its child before
      // that had begun to save.
      if (e.path().filename().string().find(".tmp") != std::string::npos) {
        std::filesystem::remove_all(e.path());
      }
    }
  }
}

// The program's own path, for the tests that run a save in a child process.
std::string Self() {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  // The length from readlink is used directly, so no terminator is needed; a failed call gives an
  // empty string.
  return n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
}

// Save number `n` of the step test: the file says it in HFov, the data folder in the preview.
StitchProjectData Numbered(const std::string& folder, int n) {
  // Save n colours the preview's red channel 40 x n: 40, 80 and 120 for the saves 1 to 3.
  // Comparing it with HFov shows whether file and folder belong together. The product must fit in
  // a byte, so n may be at most 6.
  StitchProjectData d = Sample(folder, 1);
  d.HFov = n;
  d.Preview.SetRGB(wxRect(0, 0, 320, 160), static_cast<unsigned char>(40 * n), 10, 40);
  return d;
}

// The child side of the step test: save 2 of the project at $VQ_SAVE_CHILD, killed by itself
// as it reaches step $VQ_SAVE_STEP.
TEST(ProjectSaveChild, StopsAtAStep) {
  const char* path = std::getenv("VQ_SAVE_CHILD");
  const char* step = std::getenv("VQ_SAVE_STEP");
  if (!path || !step) GTEST_SKIP() << "run by the step test as its child";
  EnsureHandlers();
  // Killed, the child removes nothing: its swap files stay in the parent's folder.
  const std::string swap = velquin::ProjectFolder(path) + "/swap";
  std::filesystem::create_directories(swap);
  ImagePool::Instance()->SetSwapFolder(swap);
  velquin::SaveHooks hooks;
  // SIGKILL cannot be caught, so no destructor tidies up and the disk stays exactly as it was at
  // that step. The step comes as a number because environment variables carry text.
  hooks.reached = [wanted = std::atoi(step)](velquin::SaveStep reached) {
    if (static_cast<int>(reached) == wanted) ::raise(SIGKILL);
  };
  std::string error;
  velquin::SaveStitchProject(Numbered(velquin::ProjectFolder(path), 2), path, kProduct, kVersion,
                             kBuild, hooks, error);
  // Reached only if the save ended without passing the wanted step. The test then fails, and the
  // parent sees an exit code other than 137.
  ADD_FAILURE() << "not stopped: " << error;
}

std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().filename().string().find(".tmp") != std::string::npos)
      found.push_back(e.path().filename().string());
  }
  return found;
}

// A save killed at any of its steps leaves the project of one save, file and folder alike: the
// one before until the commit, the new one from then on. The next save clears what it left.
struct StepCase {
  // The expected value is the number of the save whose project must be read afterwards, 1 for the
  // old and 2 for the new.
  const char* name;
  velquin::SaveStep step;
  int expected;
};
// The commit is the dividing line. In the second case the new project file is in place but its
// data folder is not yet, so the open has to pair the two itself.
const StepCase kSteps[] = {{"WrittenNotCommitted", velquin::SaveStep::kWritten, 1},
                           {"CommittedNotSwapped", velquin::SaveStep::kCommitted, 2},
                           {"SwappedOldFolderLeft", velquin::SaveStep::kSwapped, 2}};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
class ProjectSaveStep : public ProjectFile, public ::testing::WithParamInterface<StepCase> {};
TEST_P(ProjectSaveStep, LeavesTheProjectOfOneSave) {
  const StepCase& c = GetParam();
  const std::string path = dir.file("step.vq");
  ASSERT_TRUE(Save(Numbered(dir.path(), 1), path)) << last_error;
  const VQ::Test::ChildResult child = VQ::Test::RunChild(
      {Self(), "--gtest_filter=ProjectSaveChild.StopsAtAStep"},
      {{"VQ_SAVE_CHILD", path}, {"VQ_SAVE_STEP", std::to_string(static_cast<int>(c.step))}},
      60000);
  // A process ended by a signal is reported as 128 plus the signal number, here 137. Any other
  // code means the child was not stopped at the step, and the checks below would prove nothing.
  ASSERT_EQ(child.code, 128 + SIGKILL) << child.out << child.err;
  ASSERT_FALSE(Temporaries(dir.path()).empty()) << "the killed save left its folder";

  const StitchProjectData read = Read(path);
  EXPECT_EQ(read.HFov, c.expected);
  ASSERT_TRUE(read.Preview.IsOk());
  EXPECT_EQ(read.Preview.GetRed(5, 5), 40 * c.expected) << "file and data folder of one save";
  EXPECT_TRUE(Temporaries(dir.path()).empty()) << "the open cleared them";
  // The first read may have completed the interrupted swap. The second finds no temporaries to
  // help it, so it shows that the repaired state is on disk and not just in the returned data.
  EXPECT_EQ(Read(path).Preview.GetRed(5, 5), 40 * c.expected) << "and reads the same again";

  ASSERT_TRUE(Save(Numbered(dir.path(), 3), path)) << last_error;
  EXPECT_EQ(Read(path).Preview.GetRed(5, 5), 120);
  EXPECT_EQ(Read(path).HFov, 3);
}
INSTANTIATE_TEST_SUITE_P(All, ProjectSaveStep, ::testing::ValuesIn(kSteps),
                         [](const auto& i) { return std::string(i.param.name); });

// Temporaries of saves whose process is gone go at the next open and the next save: folders
// and files of this and earlier versions. One a live save holds, the data folder, other
// projects' and the user's files stay.
class DeadTemporaries : public ProjectFile, public ::testing::WithParamInterface<bool> {};
// The parameter chooses what triggers the clearing: true saves again, false opens. Both must
// remove and spare the same names.
TEST_P(DeadTemporaries, GoAtTheNextOpenOrSave) {
  const bool at_save = GetParam();
  const std::string path = dir.file("p.vq");
  ASSERT_TRUE(Save(Sample(dir.path(), 1), path)) << last_error;
  const std::vector<std::string> dead = {".p_vq.tmpAbCdEf123456", ".p_vq.oldQwErTy",
                                         ".p.vq.tmpx1Y2z3", "..p.vq.tmpx1Y2z3.enc-a1b2c3"};
  // Each name misses one condition for removal: the first is held by a live owner, the second is
  // no temporary's name, the third lacks the leading dot, the fourth belongs to project q, and the
  // last is a symbolic link.
  const std::vector<std::string> kept = {".p_vq.tmpLiveLiveLive", ".p_vq.notes", "p_vq.tmpx",
                                         ".q_vq.tmpAbCdEf123456", ".p_vq.tmpLink"};
  std::filesystem::create_directories(dir.file(dead[0]) + "/pano");
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file(dead[0]) + "/pano/pano.tif", "a killed save's"));
  std::filesystem::create_directories(dir.file(dead[1]));
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file(dead[2]), "x"));
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file(dead[3]), "x"));
  std::filesystem::create_directories(dir.file(kept[0]));
  // The ownership lasts until the end of the test, so the folder still counts as in use during the
  // save or open and during the checks. Its name alone would make it look like the dead ones.
  VQ::Platform::TempOwnership live;
  ASSERT_TRUE(live.Take(dir.file(kept[0])));
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file(kept[1]), "the user's"));
  std::filesystem::create_directories(dir.file(kept[2]));
  std::filesystem::create_directories(dir.file(kept[3]));
  TempDir elsewhere;
  ASSERT_EQ(::symlink(elsewhere.path().c_str(), dir.file(kept[4]).c_str()), 0);

  if (at_save) {
    ASSERT_TRUE(Save(Sample(dir.path(), 1), path)) << last_error;
  } else {
    Read(path);
  }
  for (const std::string& name : dead) EXPECT_FALSE(Exists(dir.file(name))) << name;
  for (const std::string& name : kept) {
    // Looks at the entry itself and does not follow the link, so this proves that the link was
    // kept. Its target is checked separately below.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(dir.file(name)))) << name;
  }
  EXPECT_TRUE(Exists(elsewhere.path()));
  EXPECT_TRUE(Exists(dir.file("p_vq/pano/pano.tif")));
}
INSTANTIATE_TEST_SUITE_P(All, DeadTemporaries, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "Save" : "Open"); });

}  // namespace
