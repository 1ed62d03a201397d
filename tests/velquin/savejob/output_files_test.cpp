// The files a save leaves through the real job and the imported-panorama creator: a full disk
// at every level of free space (a small file system of its own), one temporary file per output
// and no write into a file that is no longer there, abandoned temporaries of killed saves, and
// metadata that strict readers accept, with the panorama's own size.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/event_recorder.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "tests/velquin/production/production_fixtures.h"
#include "threadpool/threadpool.h"
#include "velquin/events/job_events.h"
#include "velquin/panometa/pano_metadata.h"
#include "velquin/production/creators/pano_creator_import.h"
#include "velquin/savejob/save_stitch_pano_job.h"

namespace {

using ProductionTest::RunTool;
using ProductionTest::Spec;

constexpr int kWidth = 128, kHeight = 64;
constexpr const char* kUnwritable =
    "Unable to save! Please make sure the driver is writable and non-shared with enough space.";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names in `folder`, sorted.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The raw cache of an imported 8-bit sphere: smooth colours with some grain, so that the
// compressed formats have something to keep.
std::string WriteCache(const std::string& folder) {
  std::string bytes;
  std::uint32_t seed = 7;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      bytes.push_back(static_cast<char>(x * 2));
      bytes.push_back(static_cast<char>(y * 4));
      bytes.push_back(static_cast<char>(((seed >> 24) & 63) + 100));
    }
  const std::string path = folder + "/cache.raw";
  EXPECT_TRUE(VQ::Test::WriteFileText(path, bytes));
  return path;
}

// The Exif data of a camera photo, as the save commands prepare it for the panorama.
Exiv2::ExifData PanoramaExif() {
  Exiv2::ExifData photo;
  photo["Exif.Image.Make"] = std::string("Maker");
  photo["Exif.Image.Model"] = std::string("Model 1");
  photo["Exif.Image.Orientation"] = uint16_t(6);
  photo["Exif.Image.YCbCrPositioning"] = uint16_t(2);
  photo["Exif.Photo.ExifVersion"] = std::string("48 50 51 48");
  photo["Exif.Photo.ComponentsConfiguration"] = std::string("1 2 3 0");
  photo["Exif.Photo.FlashpixVersion"] = std::string("48 49 48 48");
  photo["Exif.Photo.ColorSpace"] = uint16_t(1);
  photo["Exif.Photo.PixelXDimension"] = uint32_t(1280);
  photo["Exif.Photo.PixelYDimension"] = uint32_t(960);
  photo["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
  Exiv2::ExifData exif =
      velquin::BuildPanoramaExif(ExifList(photo), "Velquin10.03", {8.4, 49.0, 12});
  velquin::SetExifResolution(exif, 300);
  return exif;
}

class OutputFilesTest : public ProductionTest::JobPoolTest {
 protected:
  // Saves the imported sphere to `path` on the pool (or, `here`, on this thread) and waits for
  // the end.
  std::shared_ptr<vqSaveStitchPanoOverEvent> Save(const velquin::PanoCreator& creator,
                                                  const std::string& path,
                                                  const Exiv2::ExifData& exif, bool here = false) {
    handler.Clear();
    const std::string ext = path.substr(path.rfind('.') + 1);
    auto job = std::make_unique<velquin::SaveStitchPanoJob>(
        &handler, creator, Spec(0, kWidth, kHeight), exif,
        velquin::BuildPanoramaXmp(0, 3, 12, kWidth, kHeight, "Velquin"), wxString::FromUTF8(path),
        ext == "jpg" ? "JPEG QUALITY=90" : "NONE", 300.0f, 8, -1, false, false);
    if (here)
      job->execute();
    else
      pool.AddJob(job.release());
    if (!VQ::Test::WaitFor(
            [&] { return !handler.OfType(vqEVT_SAVE_STITCH_PANO_OVER).empty(); }, 120000))
      return {};
    return std::static_pointer_cast<vqSaveStitchPanoOverEvent>(
        handler.OfType(vqEVT_SAVE_STITCH_PANO_OVER).back());
  }
  velquin::PanoCreatorImportImp Creator() {
    return velquin::PanoCreatorImportImp(wxString::FromUTF8(WriteCache(files.path())), 8, kWidth,
                                         kHeight, 0, 360, {});
  }
  VQ::Test::OutputDir out{"save_output_files"};
};

// A tmpfs of its own, mounted for the test and gone afterwards; it needs root.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& folder) : path_(folder + "/disk") {
    if (::geteuid() != 0) {
      problem_ = "mounting a small file system needs root";
      return;
    }
    std::filesystem::create_directory(path_);
    if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=2m,mode=0700") != 0)
      problem_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  }
  ~SmallDisk() {
    if (problem_.empty()) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  const std::string& problem() const { return problem_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // Fills the disk but for `bytes` (whole pages) with a file of its own.
  bool LeaveFree(std::uint64_t bytes) {
    const std::string filler = file("filler");
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string block(1 << 16, 'f');
    std::uint64_t size = 0;
    for (;;) {
      const ssize_t w = ::write(fd, block.data(), block.size());
      if (w <= 0) break;
      size += static_cast<std::uint64_t>(w);
    }
    size -= size % 4096;
    const bool ok = size >= bytes && ::ftruncate(fd, static_cast<off_t>(size - bytes)) == 0;
    ::close(fd);
    return ok;
  }
  void Empty() { ::unlink(file("filler").c_str()); }

 private:
  std::string path_;
  std::string problem_;
};

// Every format through the real job at every level of free space from none to enough for the
// file twice over: each run either puts the whole new file in place (the very bytes of a save
// on a roomy disk) or fails with the message for a drive without space, naming the file, and
// leaves the old file byte for byte; no temporary file stays either way.
TEST_F(OutputFilesTest, AFullDiskNeverLeavesATruncatedFile) {
  SmallDisk disk(out.path());
  if (!disk.problem().empty()) GTEST_SKIP() << disk.problem() << "; the full-disk runs are skipped";
  const velquin::PanoCreatorImportImp creator = Creator();
  const Exiv2::ExifData exif = PanoramaExif();
  const std::string old(3000, 'o');
  for (const char* ext : {"bmp", "png", "jpg", "tif", "psd"}) {
    SCOPED_TRACE(ext);
    const std::string target = disk.file(std::string("pano.") + ext);
    const auto roomy = Save(creator, target, exif);
    ASSERT_TRUE(roomy);
    ASSERT_EQ(roomy->Result, 0) << roomy->Message.utf8_string();
    const std::string whole = ReadAll(target);
    ASSERT_GT(whole.size(), 1000u);
    int saved = 0, refused = 0;
    for (std::uint64_t free = 0; free <= 2 * whole.size() + 16384; free += 4096) {
      SCOPED_TRACE(free);
      ASSERT_TRUE(VQ::Test::WriteFileText(target, old));
      ASSERT_TRUE(disk.LeaveFree(free));
      const auto done = Save(creator, target, exif, true);
      ASSERT_TRUE(done);
      const std::string now = ReadAll(target);
      if (done->Result == 0) {
        ++saved;
        EXPECT_TRUE(now == whole) << "a save reported as done put " << now.size() << " of "
                                  << whole.size() << " bytes in place";
      } else {
        ++refused;
        EXPECT_EQ(now, old) << "a failed save must leave the old file";
        const std::string message = done->Message.utf8_string();
        EXPECT_EQ(message.rfind(std::string(kUnwritable) + "\n" + target + ": ", 0), 0u)
            << message;
      }
      EXPECT_EQ(Names(disk.file("")), (std::vector<std::string>{"filler", "pano." + std::string(ext)}));
      disk.Empty();
    }
    EXPECT_GT(refused, 0) << "the sweep starts on a full disk";
    EXPECT_GT(saved, 0) << "the sweep ends with room enough";
    ::unlink(target.c_str());
  }
}

// Whether a descriptor of this process names a file of `folder` that has been removed.
bool HoldsRemovedFileIn(const std::string& folder) {
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
    if (!ec && target.rfind(folder + "/", 0) == 0 &&
        target.size() > 10 && target.compare(target.size() - 10, 10, " (deleted)") == 0)
      return true;
  }
  return false;
}

// The import creator, looking at the folder just after it wrote the panorama.
class WatchingCreator : public velquin::PanoCreatorImportImp {
 public:
  struct Seen {
    std::vector<std::string> names;
    bool removedHeld = false;
  };
  WatchingCreator(const velquin::PanoCreatorImportImp& creator, std::shared_ptr<Seen> seen)
      : PanoCreatorImportImp(creator), seen_(std::move(seen)) {}
  void CreatePano(const wxString& path, const wxString& compression,
                  const velquin::PanoOutputSpec& spec, int32_t* crop, int bits, float resolution,
                  const wxImage& zenith, const wxImage& nadir, int za, int na) override {
    PanoCreatorImportImp::CreatePano(path, compression, spec, crop, bits, resolution, zenith,
                                     nadir, za, na);
    const std::string folder = std::filesystem::path(path.utf8_string()).parent_path().string();
    seen_->names = Names(folder);
    seen_->removedHeld = HoldsRemovedFileIn(folder);
  }
  PanoCreator* Clone() const override { return new WatchingCreator(*this); }

 private:
  std::shared_ptr<Seen> seen_;
};

// One temporary file per output, written where it lies: after the panorama is written the
// folder holds the old file and one temporary, and no descriptor of the save points at a file
// that was put aside (whose flush would never reach the new panorama).
TEST_F(OutputFilesTest, OneTemporaryPerOutputWrittenInPlace) {
  auto seen = std::make_shared<WatchingCreator::Seen>();
  const WatchingCreator creator(Creator(), seen);
  for (const char* name : {"pano.jpg", "pano.tif"}) {
    SCOPED_TRACE(name);
    const std::string target = out.file(name);
    ASSERT_TRUE(VQ::Test::WriteFileText(target, "old"));
    const auto done = Save(creator, target, PanoramaExif());
    ASSERT_TRUE(done);
    ASSERT_EQ(done->Result, 0) << done->Message.utf8_string();
    ASSERT_EQ(seen->names.size(), 2u);
    EXPECT_EQ(seen->names[0], name);
    EXPECT_EQ(seen->names[1].rfind("pano.tmp", 0), 0u) << seen->names[1];
    EXPECT_FALSE(seen->removedHeld);
    EXPECT_EQ(Names(out.path()), std::vector<std::string>{name});
    ::unlink(target.c_str());
  }
}

// A save removes the temporaries that killed saves of the same file left beside it, never those
// of a save still running, nor other files.
TEST_F(OutputFilesTest, ASaveRemovesTheTemporariesOfKilledSaves) {
  const std::string target = out.file("pano.png");
  for (const char* name : {"pano.tmpK1lled.png", "pano.png.tmpK1lled", "pano.tmpK1lled.jpg",
                           "other.tmpK1lled.png"})
    ASSERT_TRUE(VQ::Test::WriteFileText(out.file(name), "left by a killed save"));
  VQ::Platform::ReplacingFile running(target, 0666,
                                      VQ::Platform::ReplacingFile::TempName::kKeepExtension);
  ASSERT_TRUE(running.IsOpen());
  const std::string live = std::filesystem::path(running.TempPath()).filename().string();
  const auto done = Save(Creator(), target, PanoramaExif());
  ASSERT_TRUE(done);
  ASSERT_EQ(done->Result, 0) << done->Message.utf8_string();
  std::vector<std::string> expected = {"other.tmpK1lled.png", "pano.png", "pano.tmpK1lled.jpg",
                                       live};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(out.path()), expected);
}

// exiftool's strict check has nothing to say about the tags the save writes in a JPEG, a PNG or
// a TIFF: Orientation and ResolutionUnit are SHORT, the resolutions RATIONAL, the unit inches;
// and the image size is the panorama's, not the first photo's 1280 x 960 (a TIFF states it in
// its own image tags only).
TEST_F(OutputFilesTest, MetadataPassesTheStrictCheckWithThePanoramasSize) {
  const velquin::PanoCreatorImportImp creator = Creator();
  const std::string size = std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n";
  const std::string exifSize = std::to_string(kWidth) + "\n" + std::to_string(kHeight) + "\n";
  struct Case {
    const char* name;
    std::string sizes;  // the Exif width and height, then the image's
  };
  for (const Case& c : {Case{"pano.jpg", exifSize + size}, Case{"pano.png", exifSize + size},
                        Case{"pano.tif", size}}) {
    SCOPED_TRACE(c.name);
    const std::string path = out.file(c.name);
    const auto done = Save(creator, path, PanoramaExif());
    ASSERT_TRUE(done);
    ASSERT_EQ(done->Result, 0) << done->Message.utf8_string();
    const std::string report = RunTool({"exiftool", "-validate", "-warning", "-a", "-s", path});
    ASSERT_NE(report.find("Validate"), std::string::npos) << report;
    for (const char* word : {"Non-standard format", "Orientation", "ResolutionUnit",
                             "XResolution", "YResolution", "ExifImage"})
      EXPECT_EQ(report.find(word), std::string::npos) << word << " in\n" << report;
    EXPECT_EQ(RunTool({"exiftool", "-s3", "-n", "-EXIF:ResolutionUnit", "-EXIF:XResolution",
                       "-EXIF:YResolution", "-EXIF:Orientation", path}),
              "2\n300\n300\n1\n");
    EXPECT_EQ(RunTool({"exiftool", "-s3", "-n", "-ExifIFD:ExifImageWidth",
                       "-ExifIFD:ExifImageHeight", "-Composite:ImageSize", path}),
              c.sizes);
  }
}

}  // namespace
