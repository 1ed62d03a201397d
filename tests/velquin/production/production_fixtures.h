#pragma once
// Photos for the production tests: files of the render tests' smooth scene taken by known
// cameras, their project records, a recording progress control, and readers of written files
// (VIGRA, Debian's tiffinfo, ImageMagick's identify).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>
#include <wx/image.h>

#include "datamodel/image_pool.h"
#include "datamodel/records.h"
#include "support/child_process.h"
#include "support/event_recorder.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"
#include "tests/render/support/exec_test_support.h"
#include "threadpool/threadpool.h"
#include "velquin/production/core/pano_output_spec.h"
#include "velquin/production/run/progress_control.h"

namespace ProductionTest {

using Rgb8 = vigra::RGBValue<vigra::UInt8>;
using Rgb16 = vigra::RGBValue<vigra::UInt16>;

// The pool's swap files in a private folder and the PNG handler of edited masks.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = ImagePool::Instance()->SetSwapFolder(swap_.path());
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  }
  void TearDown() override {
    ImagePool::Instance()->Clear();
    ImagePool::Instance()->SetSwapFolder(previous_);
  }
  VQ::Test::TempDir files;

 private:
  VQ::Test::TempDir swap_;
  std::string previous_;
};

// PoolTest with a running job pool for the output jobs and a recorder of their events.
class JobPoolTest : public PoolTest {
 protected:
  static void SetUpTestSuite() { wxInitAllImageHandlers(); }
  void SetUp() override {
    PoolTest::SetUp();
    ASSERT_TRUE(pool.Start());
  }
  void TearDown() override {
    pool.Stop();
    PoolTest::TearDown();
  }
  VQ::ThreadPool::ThreadPool pool;
  VQ::Test::EventRecorder handler;
};

template <class Pixel>
void WriteImage(const vigra::BasicImage<Pixel>& image, const std::string& path) {
  vigra::ImageExportInfo info(path.c_str());
  if (path.size() > 4 && path.substr(path.size() - 4) == ".tif") info.setCompression("NONE");
  vigra::exportImage(vigra::srcImageRange(image), info);
}

// A rectilinear photo of the scene, as the camera of `record` sees it, at depth T.
template <class T>
vigra::BasicImage<vigra::RGBValue<T>> ScenePhoto(const ImageRenderParams& record) {
  return VQ::Test::ToMemory(VQ::Test::Exec::MakeScenePhoto<T>(record).image);
}

// The project record of a photo file, with the given lens type (3 normal).
inline SourceImage PhotoRecord(const std::string& path, int lens = 3) {
  SourceImage s(path);
  s.Info.Type = lens;
  return s;
}

// The photos of a project: scene photos written as PNG files, their records and parameters.
struct ScenePhotos {
  std::vector<SourceImage> images;
  std::vector<ImageParam> params;
  std::vector<ShiftParam> shifts;
  std::vector<ImageRenderParams> records;

  void Add(const std::string& folder, double yaw, double pitch, double hfov, int w, int h) {
    const ImageRenderParams r = VQ::Test::RectilinearPhoto(yaw, pitch, hfov, w, h);
    const std::string path = folder + "/photo" + std::to_string(images.size()) + ".png";
    WriteImage(ScenePhoto<vigra::UInt8>(r), path);
    images.push_back(PhotoRecord(path));
    params.push_back(r);
    shifts.emplace_back();
    records.push_back(r);
  }
  // Four photos around the horizon and one at each pole: the whole sphere is covered.
  void AddSphere(const std::string& folder, int w = 400, int h = 300) {
    for (int k = 0; k < 4; ++k) Add(folder, -135 + 90 * k, 0, 110, w, h);
    Add(folder, 0, 90, 130, w, w);
    Add(folder, 0, -90, 130, w, w);
  }
  OptimizerParams Optimizer() const { return VQ::Test::Exec::OptimizerParamsOf(records); }
};

// Records every report and every window; cancels once asked to.
class RecordingControl : public velquin::PanoCreatorProgressControl {
 public:
  RecordingControl(int start = 0, int end = 100) : start_(start), end_(end) {}
  bool IsCancelled() override { return cancel; }
  void SetPercent(int percent) override { percents.push_back(percent); }
  void SetRange(int start, int end) override {
    start_ = start;
    end_ = end;
    ranges.emplace_back(start, end);
  }
  void GetRange(int* start, int* end) override {
    *start = start_;
    *end = end_;
  }
  std::vector<int> percents;
  std::vector<std::pair<int, int>> ranges;
  bool cancel = false;

 private:
  int start_, end_;
};

// The whole output of `type` at w x h, nothing cropped.
inline velquin::PanoOutputSpec Spec(int type, int w, int h, int littlePlanetFlag = 0) {
  velquin::PanoOutputSpec s;
  s.type = type;
  s.littlePlanetFlag = littlePlanetFlag;
  s.width = w;
  s.height = h;
  s.cropWidth = w;
  s.cropHeight = h;
  return s;
}

inline bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Runs a tool of the system (tiffinfo, identify) and returns its standard output.
inline std::string RunTool(const std::vector<std::string>& argv) {
  const std::string program = VQ::Test::FindProgram(argv.at(0));
  if (program.empty()) {
    ADD_FAILURE() << argv[0] << " is not installed (tools/install-deps.sh)";
    return "";
  }
  std::vector<std::string> args = argv;
  args[0] = program;
  const VQ::Test::ChildResult r = VQ::Test::RunChild(args, {}, 60000);
  EXPECT_TRUE(r.exited && r.code == 0) << argv[0] << ": " << r.err;
  return r.out;
}

// How many pixels of two picture files differ, as ImageMagick's compare counts them ("0" for the
// same pixels).
inline std::string DifferingPixels(const std::string& a, const std::string& b) {
  const std::string program = VQ::Test::FindProgram("compare");
  if (program.empty()) {
    ADD_FAILURE() << "ImageMagick's compare is not installed (tools/install-deps.sh)";
    return "";
  }
  const VQ::Test::ChildResult r =
      VQ::Test::RunChild({program, "-metric", "AE", a, b, "null:"}, {}, 60000);
  EXPECT_TRUE(r.exited && (r.code == 0 || r.code == 1)) << "compare: " << r.err;
  return r.err;
}

// The value of a "Key: value" line of tiffinfo's report ("" when absent).
inline std::string TiffField(const std::string& report, const std::string& key) {
  const std::size_t at = report.find(key + ": ");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 2;
  const std::size_t end = report.find_first_of("\n", from);
  return report.substr(from, end - from);
}

}  // namespace ProductionTest
