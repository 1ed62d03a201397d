// The save job on the real job pool: which creator operation a name and a projection take,
// the face names, the metadata exiftool reads back, cancels and failures (nothing written,
// existing files untouched, no temporary files left), and one real save of a rendered sphere.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/image.h>

#include "support/event_recorder.h"
#include "support/wait.h"
#include "tests/velquin/production/production_fixtures.h"
#include "threadpool/progressevent.h"
#include "threadpool/threadpool.h"
#include "velquin/events/job_events.h"
#include "velquin/production/creators/pano_creator_stitch.h"
#include "velquin/production/run/cache_file_init.h"
#include "velquin/savejob/save_stitch_pano_job.h"

namespace {

using ProductionTest::FileExists;
using ProductionTest::RunTool;
using ProductionTest::Spec;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A small picture in the format of the extension; bytes where no image handler knows it.
void WritePicture(const wxString& path) {
  if (!wxImage::FindHandler(path.AfterLast('.').Lower(), wxBITMAP_TYPE_ANY)) {
    std::ofstream(path.utf8_string(), std::ios::binary) << "picture";
    return;
  }
  wxImage picture(16, 8);
  picture.SetRGB(wxRect(0, 0, 16, 8), 40, 90, 200);
  ASSERT_TRUE(picture.SaveFile(path)) << path.utf8_string();
}

// Writes small real pictures where it is told to, records the call, and fails on request:
// after half its files (an export broken off), or with a cancel.
class ScriptedCreator : public velquin::PanoCreator {
 public:
  struct Log {
    std::string operation;
    wxArrayString paths;
    std::vector<int> percents;
  };
  explicit ScriptedCreator(std::shared_ptr<Log> log, std::string failure = "")
      : log_(std::move(log)), failure_(std::move(failure)) {}

  void CreatePano(const wxString& path, const wxString&, const velquin::PanoOutputSpec&,
                  int32_t*, int, float, const wxImage&, const wxImage&, int, int) override {
    Write("pano", wxArrayString(1, &path));
  }
  void CreateLayers(const wxString& path, const velquin::PanoOutputSpec&, int32_t*, int,
                    const wxImage&, const wxImage&, int, int) override {
    log_->operation = "layers";
    log_->paths = wxArrayString(1, &path);
    std::ofstream(path.utf8_string(), std::ios::binary) << "8BPS layered";
    Finish();
  }
  void CreateCubeFaces(const wxArrayString& paths, const wxString&, const velquin::PanoOutputSpec&,
                       int, float, const wxImage&, const wxImage&, int, int) override {
    Write("faces", paths);
  }
  void CreateMultiResolution(const wxString&, const wxString&, const velquin::PanoOutputSpec&,
                             int, const wxImage&, const wxImage&, int, int) override {
    log_->operation = "tiles";
  }
  PanoCreator* Clone() const override { return new ScriptedCreator(*this); }
  wxImage GetImage() const override { return wxImage(); }

 private:
  void Write(const char* operation, const wxArrayString& paths) {
    log_->operation = operation;
    log_->paths = paths;
    const std::size_t written = failure_ == "midway" ? paths.size() / 2 + 1 : paths.size();
    for (std::size_t i = 0; i < written; ++i) {
      if (failure_ == "midway" && i + 1 == written) {
        std::ofstream(paths[i].utf8_string(), std::ios::binary) << "half a file";
        throw std::runtime_error("write error");
      }
      WritePicture(paths[i]);
    }
    Finish();
  }
  void Finish() {
    if (progress) {
      progress->SetPercent(50);
      if (failure_ == "cancel" || progress->IsCancelled()) throw std::runtime_error("Canceled");
      progress->SetPercent(100);
    }
    if (!failure_.empty() && failure_ != "cancel" && failure_ != "midway")
      throw std::runtime_error(failure_);
  }
  std::shared_ptr<Log> log_;
  std::string failure_;
};

Exiv2::ExifData TestExif() {
  Exiv2::ExifData exif;
  exif["Exif.Image.Artist"] = "Velquin test";
  exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
  exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 30/1";
  exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
  exif["Exif.GPSInfo.GPSLongitude"] = "2/1 21/1 0/1";
  return exif;
}

Exiv2::XmpData TestXmp() {
  Exiv2::XmpData xmp;
  xmp["Xmp.GPano.ProjectionType"] = "equirectangular";
  xmp["Xmp.GPano.UsePanoramaViewer"] = "True";
  xmp["Xmp.GPano.FullPanoWidthPixels"] = "400";
  return xmp;
}

// exiftool's value of one tag ("" when absent).
std::string Tag(const std::string& path, const std::string& tag) {
  std::string value = RunTool({"exiftool", "-s3", "-" + tag, path});
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

// Files of a folder whose names hold the temporary marker.
std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().find(".tmp") != std::string::npos)
      out.push_back(entry.path().string());
  return out;
}

class SaveJobTest : public ProductionTest::JobPoolTest {
 protected:
  struct Options {
    int type = 0;
    bool sixFaces = false;
    bool openFolder = false;
    bool cancelFirst = false;
    int saveTag = -1;
  };
  std::shared_ptr<vqSaveStitchPanoOverEvent> Run(const velquin::PanoCreator& creator,
                                                 const std::string& output, Options o) {
    handler.Clear();
    velquin::PanoOutputSpec spec = Spec(o.type, o.type == 1 ? 600 : 400, o.type == 1 ? 100 : 200);
    auto* job = new velquin::SaveStitchPanoJob(&handler, creator, spec, TestExif(), TestXmp(),
                                               wxString::FromUTF8(output), "NONE", 300.0f, 8,
                                               o.saveTag, o.sixFaces, o.openFolder);
    if (o.cancelFirst) job->Cancel();
    pool.AddJob(job);
    if (!VQ::Test::WaitFor(
            [&] { return !handler.OfType(vqEVT_SAVE_STITCH_PANO_OVER).empty(); }, 300000))
      return {};
    return std::static_pointer_cast<vqSaveStitchPanoOverEvent>(
        handler.OfType(vqEVT_SAVE_STITCH_PANO_OVER).back());
  }
  std::vector<int> Percents() const {
    std::vector<int> out;
    for (const auto& e : handler.OfType(vqEVT_PROGRESS))
      out.push_back(static_cast<const vqProgressEvent&>(*e).GetPercent());
    return out;
  }
  VQ::Test::OutputDir out{"save_job"};
  std::shared_ptr<ScriptedCreator::Log> log = std::make_shared<ScriptedCreator::Log>();
};

// The route by name and projection: only the exact extension "psd" is layered and gets no
// metadata; a cube with the six-faces flag gives six named faces with the Exif data and no XMP;
// a sphere ignores the flag; everything else is one file with both.
TEST_F(SaveJobTest, RoutesByNameAndProjection) {
  const ScriptedCreator creator(log);
  {
    const auto done = Run(creator, out.file("pano.psd"), {});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->Result, 0) << done->Message.utf8_string();
    EXPECT_EQ(log->operation, "layers");
    EXPECT_EQ(ReadAll(out.file("pano.psd")), "8BPS layered") << "the PSD is the creator's alone";
  }
  {
    const auto done = Run(creator, out.file("pano.PSD"), {});
    ASSERT_TRUE(done);
    EXPECT_EQ(log->operation, "pano") << "the extension is compared case-sensitively";
  }
  {
    const auto done = Run(creator, out.file("cube.tif"), {1, true, true});
    ASSERT_TRUE(done);
    ASSERT_EQ(done->Result, 0) << done->Message.utf8_string();
    EXPECT_EQ(log->operation, "faces");
    ASSERT_EQ(log->paths.size(), 6u);
    EXPECT_EQ(done->OutputFolder, wxString::FromUTF8(out.path()));
    EXPECT_FALSE(FileExists(out.file("cube.tif")));
    for (const char* face : {"front", "right", "back", "left", "top", "bottom"}) {
      const std::string path = out.file(std::string("cube_") + face + ".tif");
      ASSERT_TRUE(FileExists(path)) << path;
      EXPECT_EQ(Tag(path, "Artist"), "Velquin test") << face;
      EXPECT_EQ(Tag(path, "XMP-GPano:ProjectionType"), "") << face << " gets no XMP";
    }
  }
  {
    const auto done = Run(creator, out.file("sphere.jpg"), {0, true, false, false, 7});
    ASSERT_TRUE(done);
    ASSERT_EQ(done->Result, 0) << done->Message.utf8_string();
    EXPECT_EQ(log->operation, "pano") << "six faces are for cube panoramas only";
    EXPECT_EQ(done->SaveTag, 7);
    EXPECT_TRUE(done->OutputFolder.empty());
    EXPECT_EQ(done->OutputPath, wxString::FromUTF8(out.file("sphere.jpg")));
    EXPECT_FALSE(FileExists(out.file("sphere_front.jpg")));
    EXPECT_EQ(Tag(out.file("sphere.jpg"), "XMP-GPano:ProjectionType"), "equirectangular");
    EXPECT_EQ(Tag(out.file("sphere.jpg"), "Artist"), "Velquin test");
  }
  EXPECT_TRUE(Temporaries(out.path()).empty());
}

// A cancel or a failure midway leaves every existing target as it was, writes no new one and
// removes the temporary files; a format whose metadata cannot be written still saves.
TEST_F(SaveJobTest, FailuresLeaveExistingFilesAlone) {
  const std::string previous = out.file("keep.tif");
  WritePicture(wxString::FromUTF8(previous));
  const std::string before = ReadAll(previous);
  {
    const auto done = Run(ScriptedCreator(log, "midway"), previous, {});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->Result, -1);
    EXPECT_EQ(done->Message, "write error");
    EXPECT_EQ(ReadAll(previous), before) << "a broken export leaves the old file byte-identical";
  }
  {
    const auto done = Run(ScriptedCreator(log, "midway"), out.file("keep.tif"), {1, true, true});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->Result, -1);
    EXPECT_TRUE(done->OutputFolder.empty());
    EXPECT_FALSE(FileExists(out.file("keep_front.tif"))) << "no face is put in place";
  }
  {
    const auto done = Run(ScriptedCreator(log, "cancel"), out.file("gone.psd"), {0, false, true});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->Result, -1);
    EXPECT_EQ(done->Message, "Canceled");
    EXPECT_TRUE(done->OutputFolder.empty()) << "no folder after a failure";
    EXPECT_FALSE(FileExists(out.file("gone.psd")));
  }
  {
    const auto done = Run(ScriptedCreator(log, "\nPrecondition violation!\nUnable to open file 'x'."),
                          out.file("x.tif"), {});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->Message,
              "Unable to save! Please make sure the driver is writable and non-shared with "
              "enough space.");
  }
  {
    const auto done = Run(ScriptedCreator(log), out.file("no_metadata.bmp"), {});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->Result, 0) << "metadata failures are not the save's failure";
    EXPECT_TRUE(wxImage(wxString::FromUTF8(out.file("no_metadata.bmp"))).IsOk());
  }
  {
    const std::string missing = out.path() + "/missing/pano.tif";
    const auto done = Run(ScriptedCreator(log), missing, {});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->Result, -1);
    EXPECT_EQ(done->Message.utf8_string(),
              "Unable to save! Please make sure the driver is writable and non-shared with "
              "enough space.\n" + missing + ": " + std::strerror(ENOENT))
        << "the file and the reason follow the text";
  }
  EXPECT_TRUE(Temporaries(out.path()).empty());
}

// The job's progress maps the creator's percents of its 0..100 window; a job cancelled before
// it runs reports "Canceled" from the creator's first check.
TEST_F(SaveJobTest, ProgressAndEarlyCancel) {
  const auto done = Run(ScriptedCreator(log), out.file("p.png"), {});
  ASSERT_TRUE(done);
  EXPECT_EQ(Percents(), (std::vector<int>{1, 50, 99}));
  const auto cancelled = Run(ScriptedCreator(log), out.file("c.png"), {0, false, false, true});
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cancelled->Result, -1);
  EXPECT_EQ(cancelled->Message, "Canceled");
  EXPECT_FALSE(FileExists(out.file("c.png")));
}

// A real save: the stitch creator renders three small photos into a sphere; exiftool reads the
// GPS position and the photo-sphere tags back from the file.
TEST_F(SaveJobTest, RenderedSphereCarriesGpsAndGPano) {
  ProductionTest::ScenePhotos scene;
  for (int k = 0; k < 3; ++k) scene.Add(files.path(), -100 + 100 * k, 0, 110, 200, 150);
  CommParam comm;
  const OptimizerParams optimizer = scene.Optimizer();
  const velquin::PanoCreatorStitchImp creator(scene.images, scene.params, scene.shifts, {}, comm,
                                              {}, &optimizer);
  const std::string path = out.file("sphere.jpg");
  const auto done = Run(creator, path, {});
  ASSERT_TRUE(done);
  ASSERT_EQ(done->Result, 0) << done->Message.utf8_string();
  const wxImage written(wxString::FromUTF8(path));
  ASSERT_TRUE(written.IsOk());
  EXPECT_EQ(written.GetWidth(), 400);
  EXPECT_EQ(written.GetHeight(), 200);
  EXPECT_EQ(Tag(path, "XMP-GPano:ProjectionType"), "equirectangular");
  EXPECT_EQ(Tag(path, "XMP-GPano:FullPanoWidthPixels"), "400");
  EXPECT_EQ(Tag(path, "GPSLatitudeRef"), "North");
  EXPECT_NE(Tag(path, "GPSLatitude").find("48 deg 51"), std::string::npos);
  const std::vector<int> percents = Percents();
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.front(), 1);
}

// A render that cannot fit in the memory the machine has free stops before it starts, with a
// message the user can act on, and leaves the old file.
TEST_F(SaveJobTest, ARenderWithoutMemoryStopsWithAMessage) {
  ProductionTest::ScenePhotos scene;
  for (int k = 0; k < 3; ++k) scene.Add(files.path(), -100 + 100 * k, 0, 110, 200, 150);
  CommParam comm;
  const OptimizerParams optimizer = scene.Optimizer();
  const velquin::PanoCreatorStitchImp creator(scene.images, scene.params, scene.shifts, {}, comm,
                                              {}, &optimizer);
  const std::string path = out.file("sphere.jpg");
  ASSERT_TRUE(VQ::Test::WriteFileText(path, "old"));
  const VQ::Test::MemoryFigures scarce(600ull << 20, 16ull << 30);
  const auto done = Run(creator, path, {});
  ASSERT_TRUE(done);
  EXPECT_EQ(done->Result, -1);
  EXPECT_EQ(done->Message, velquin::CacheFileInit::kNotEnoughMemory);
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_TRUE(Temporaries(out.path()).empty());
}

}  // namespace
