// The stitch creator: the layered PSD (a layer per photo for spheres and cylinders, one for
// cube strips and little planets), its progress and cancel, and clones that outlive their
// original.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <wx/image.h>

#include "support/child_process.h"
#include "tests/psd_encoder/psd_reader.h"
#include "tests/velquin/production/production_fixtures.h"
#include "velquin/production/creators/pano_creator_stitch.h"
#include "velquin/verodedi/vero_dedi_snapshot.h"

namespace {

using ProductionTest::FileExists;
using ProductionTest::Spec;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool SamePixels(const wxImage& a, const wxImage& b) {
  return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
         std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

// Maps percents of the window onto 0..100 as a job does, and records what it reported.
class MappingControl : public velquin::PanoCreatorProgressControl {
 public:
  bool IsCancelled() override { return cancelAfter >= 0 && int(reports.size()) > cancelAfter; }
  void SetPercent(int p) override {
    reports.push_back(static_cast<int>((end_ - start_) / 100.0 * p + start_));
  }
  void SetRange(int s, int e) override { start_ = s, end_ = e; }
  void GetRange(int* s, int* e) override { *s = start_, *e = end_; }
  std::vector<int> reports;
  int cancelAfter = -1;

 private:
  int start_ = 0, end_ = 100;
};

class StitchCreatorTest : public ProductionTest::PoolTest {
 protected:
  static void SetUpTestSuite() { wxInitAllImageHandlers(); }
  void SetUp() override {
    PoolTest::SetUp();
    for (int k = 0; k < 3; ++k) scene.Add(files.path(), -100 + 100 * k, 0, 110, 160, 120);
    optimizer = scene.Optimizer();
  }
  std::unique_ptr<velquin::PanoCreatorStitchImp> Creator() const {
    return std::make_unique<velquin::PanoCreatorStitchImp>(scene.images, scene.params,
                                                           scene.shifts,
                                                           std::vector<GpuDeviceInfo>{}, comm,
                                                           std::vector<VeroDediOperation>{},
                                                           &optimizer);
  }
  PsdTest::File Layers(velquin::PanoCreator& creator, const velquin::PanoOutputSpec& spec,
                       const std::string& path) {
    int32_t edges[2] = {0, 0};
    creator.CreateLayers(wxString::FromUTF8(path), spec, edges, 8, wxNullImage, wxNullImage, 30,
                         30);
    const std::string bytes = ReadAll(path);
    return PsdTest::Reader(bytes).Read();
  }
  ProductionTest::ScenePhotos scene;
  CommParam comm;
  OptimizerParams optimizer;
  VQ::Test::OutputDir out{"stitch_creator"};
};

// A sphere of three photos: layer01..03 on the requested canvas, four channels each, every
// layer holding pixels of its photo only; ImageMagick opens the file with the three layers.
TEST_F(StitchCreatorTest, SphereGivesOneLayerPerPhoto) {
  auto creator = Creator();
  MappingControl progress;
  creator->progress = &progress;
  const std::string path = out.file("sphere.psd");
  const PsdTest::File f = Layers(*creator, Spec(0, 320, 160), path);
  EXPECT_EQ(f.width, 320);
  EXPECT_EQ(f.height, 160);
  ASSERT_EQ(f.layers.size(), 3u);
  std::vector<std::size_t> covered;
  for (std::size_t i = 0; i < 3; ++i) {
    const PsdTest::Layer& l = f.layers[i];
    EXPECT_EQ(l.name, "layer0" + std::to_string(i + 1));
    EXPECT_EQ(l.left, 0);
    EXPECT_EQ(l.top, 0);
    EXPECT_EQ(l.right, 320);
    EXPECT_EQ(l.bottom, 160);
    ASSERT_EQ(l.channels.size(), 4u);
    EXPECT_EQ(l.channels[3].id, -1);
    std::size_t opaque = 0;
    for (unsigned char a : l.channels[3].pixels) opaque += a == 255;
    covered.push_back(opaque);
  }
  // Each photo covers about 110 of 360 degrees: a share of the canvas, never all or nothing.
  for (std::size_t c : covered) {
    EXPECT_GT(c, 320u * 160 / 10);
    EXPECT_LT(c, 320u * 160 / 2);
  }
  EXPECT_NE(f.layers[0].channels[3].pixels, f.layers[1].channels[3].pixels);

  ASSERT_FALSE(progress.reports.empty());
  EXPECT_EQ(progress.reports.front(), 1);
  EXPECT_EQ(progress.reports.back(), 100);
  ASSERT_GE(progress.reports.size(), 3u);
  EXPECT_EQ(progress.reports[progress.reports.size() - 2], 85);
  for (std::size_t i = 1; i + 2 < progress.reports.size(); ++i) {
    EXPECT_GE(progress.reports[i], 1);
    EXPECT_LE(progress.reports[i], 80) << "the render stays in 1..80";
  }

  const std::string identify = VQ::Test::FindProgram("identify");
  if (identify.empty()) GTEST_SKIP() << "ImageMagick is not installed";
  const VQ::Test::ChildResult names =
      VQ::Test::RunChild({identify, "-format", "%[label]:%wx%h\n", path}, {}, 60000);
  ASSERT_TRUE(names.exited && names.code == 0) << names.err;
  EXPECT_EQ(names.out, ":320x160\nlayer01:320x160\nlayer02:320x160\nlayer03:320x160\n");
}

// A cube strip and a little planet are one layer of the whole panorama.
TEST_F(StitchCreatorTest, CubeAndLittlePlanetGiveOneLayer) {
  auto creator = Creator();
  struct Case {
    velquin::PanoOutputSpec spec;
    int w, h;
  };
  for (const Case& c : {Case{Spec(1, 240, 40), 240, 40}, Case{Spec(3, 100, 100), 100, 100}}) {
    const PsdTest::File f = Layers(*creator, c.spec, out.file("one.psd"));
    ASSERT_EQ(f.layers.size(), 1u) << "type " << c.spec.type;
    EXPECT_EQ(f.layers[0].name, "layer01");
    EXPECT_EQ(f.layers[0].right, c.w);
    EXPECT_EQ(f.layers[0].bottom, c.h);
    EXPECT_EQ(f.width, c.w);
  }
}

// A cancel during the render ends with "Canceled" before any file exists; a side below 20 is
// refused before anything renders.
TEST_F(StitchCreatorTest, CancelAndSmallSizes) {
  auto creator = Creator();
  MappingControl progress;
  progress.cancelAfter = 2;
  creator->progress = &progress;
  const std::string path = out.file("cancelled.psd");
  int32_t edges[2] = {0, 0};
  try {
    creator->CreateLayers(wxString::FromUTF8(path), Spec(0, 320, 160), edges, 8, wxNullImage,
                          wxNullImage, 30, 30);
    ADD_FAILURE() << "no cancel";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Canceled");
  }
  EXPECT_FALSE(FileExists(path));
  creator->progress = nullptr;
  try {
    creator->CreateLayers(wxString::FromUTF8(path), Spec(0, 38, 19), edges, 8, wxNullImage,
                          wxNullImage, 30, 30);
    ADD_FAILURE() << "no refusal";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "each side of the panorama must be greater than (or equal to) 20");
  }
  EXPECT_FALSE(FileExists(path));
}

// A clone works on after its original is gone, with its own copy of the preview picture.
TEST_F(StitchCreatorTest, CloneOutlivesItsOriginal) {
  auto original = Creator();
  wxImage preview(8, 4);
  preview.SetRGB(wxRect(0, 0, 8, 4), 1, 2, 3);
  original->SetImage(preview);
  std::unique_ptr<velquin::PanoCreator> clone(original->Clone());
  EXPECT_NE(clone->GetImage().GetData(), original->GetImage().GetData())
      << "the clone's picture is its own";
  original.reset();
  const std::string path = out.file("clone.tif");
  int32_t edges[2] = {0, 0};
  clone->CreatePano(wxString::FromUTF8(path), "NONE", Spec(0, 200, 100), edges, 8, 72.0f,
                    wxNullImage, wxNullImage, 30, 30);
  const wxImage written(wxString::FromUTF8(path));
  ASSERT_TRUE(written.IsOk());
  EXPECT_EQ(written.GetWidth(), 200);
  EXPECT_EQ(clone->GetImage().GetRed(0, 0), 1);
  const PsdTest::File f = Layers(*clone, Spec(0, 200, 100), out.file("clone.psd"));
  EXPECT_EQ(f.layers.size(), 3u);
}

// The edit list a creator is made from may go at once (the view hands out a new one on each
// call while jobs still render): the creator and its clones render with their own copy.
TEST_F(StitchCreatorTest, TheCreatorKeepsItsOwnCopyOfTheEditList) {
  // A quarter turn about the vertical axis, as the yaw/pitch/roll edit hands it over.
  const std::array<float, 9> quarter = {0, 0, 1, 0, 1, 0, -1, 0, 0};
  auto render = [&](velquin::PanoCreator& creator, const std::string& name) {
    const std::string path = out.file(name);
    int32_t edges[2] = {0, 0};
    creator.CreatePano(wxString::FromUTF8(path), "NONE", Spec(0, 200, 100), edges, 8, 72.0f,
                       wxNullImage, wxNullImage, 30, 30);
    return wxImage(wxString::FromUTF8(path));
  };
  auto made_from = [&](const std::vector<VeroDediOperation>& edits) {
    return velquin::PanoCreatorStitchImp(scene.images, scene.params, scene.shifts, {}, comm,
                                         edits, &optimizer);
  };
  std::array<float, 9> kept = quarter;
  const VeroDediSnapshot live({MakeRotationOperation(kept.data())});
  auto reference = made_from(live.operations());
  const wxImage turned = render(reference, "turned.tif");
  auto plain = made_from({});
  const wxImage unturned = render(plain, "unturned.tif");
  ASSERT_TRUE(turned.IsOk() && unturned.IsOk());
  ASSERT_FALSE(SamePixels(turned, unturned)) << "the turn shows";

  std::array<float, 9> source = quarter;
  auto list = std::make_unique<VeroDediSnapshot>(
      std::vector<VeroDediOperation>{MakeRotationOperation(source.data())});
  auto creator = made_from(list->operations());
  std::unique_ptr<velquin::PanoCreator> clone(creator.Clone());
  list.reset();
  source.fill(0);
  EXPECT_TRUE(SamePixels(render(creator, "creator.tif"), turned));
  EXPECT_TRUE(SamePixels(render(*clone, "clone.tif"), turned));
}

}  // namespace
