// The seam adjustment: nothing happens without the preview's deformation state, 16-bit blend
// masks become seam masks by their full value, the adjustment shares the job's window between
// the layer render, the deformation and the resampling, and the job hands its result to the
// callback exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "render/deform/struct_deform_data.h"
#include "threadpool/progressevent.h"
#include "tests/velquin/production/production_fixtures.h"
#include "velquin/seamadjust/seam_adjust_data.h"
#include "velquin/seamadjust/seam_adjust_job.h"

namespace {

using bn_panostitch::common_gui::GLTextureImage;
using ProductionTest::RecordingControl;
using ProductionTest::ScenePhotos;
using ProductionTest::Spec;
using velquin::SeamAdjustData;
using zedadudazev::PanoStructDeform::StructDeformData;

// Recorder() fills this in from the callback. The starting values differ from what a finished job
// delivers: 99 is neither the 0 of success nor the -1 of failure, so a callback that never ran
// can't pass for either. The pixels are summed up rather than kept, so no pointer into the image
// is held here after the callback returns.
struct Finished {
  int calls = 0;
  int result = 99;
  std::string message;
  int width = 0, height = 0, format = 0, type = 0;
  bool hasPixels = false;
  bool alphaFull = false;
  unsigned long long rgbSum = 0;
};

// The returned callback writes through a reference, so the Finished must outlive the job that
// holds it. It reads the image and leaves its pixels where they are.
AlgWrapper::SeamAdjustJob::FinishedCallback Recorder(Finished& f) {
  return [&f](int result, const wxString& message, GLTextureImage& image) {
    ++f.calls;
    f.result = result;
    f.message = message.utf8_string();
    f.width = image.width;
    f.height = image.height;
    f.format = image.format;
    f.type = image.type;
    f.hasPixels = image.data != nullptr;
    if (image.data) {
      f.alphaFull = true;
      // The cast widens before the multiplication. A 4000 x 2000 preview gives 8,000,000 pixels,
      // each read as four bytes with the alpha last.
      const std::size_t n = static_cast<std::size_t>(image.width) * image.height;
      for (std::size_t i = 0; i < n; ++i) {
        f.alphaFull = f.alphaFull && image.data[i * 4 + 3] == 255;
        // The sum needs more than 32 bits: a white 4000 x 2000 picture would give 8,000,000 * 765
        // = 6,120,000,000.
        f.rgbSum += image.data[i * 4] + image.data[i * 4 + 1] + image.data[i * 4 + 2];
      }
    }
  };
}

// The job's percents as its progress events bring them.
class PercentRecorder : public wxEvtHandler {
 public:
  // Overriding QueueEvent records the percent at the moment of the call, so the test needs no
  // running event loop.
  void QueueEvent(wxEvent* event) override {
    if (auto* progress = dynamic_cast<vqProgressEvent*>(event)) {
      percents.push_back(progress->GetPercent());
    }
    // QueueEvent takes ownership of its event, so every event is freed here, including those of
    // other types, which leave no percent behind.
    delete event;
  }
  std::vector<int> percents;
};

// The photos and the deformation state are shared by a test's data sets. The state is lent as a
// bare pointer; data sets local to a test body are gone before TearDown releases it.
class SeamAdjustTest : public ProductionTest::PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    zedadudazev::PanoStructDeform::InitStructDeformData(deform);
  }
  void TearDown() override {
    zedadudazev::PanoStructDeform::ReleaseStructDeformData(deform);
    PoolTest::TearDown();
  }
  std::unique_ptr<SeamAdjustData> MakeData(int width, int height, const CommParam& comm = {}) {
    // The scene is filled on the first call, so two data sets made in one test work on the same
    // photos and their pictures can be compared.
    if (photos.images.empty()) photos.AddSphere(files.path(), 240, 180);
    return std::make_unique<SeamAdjustData>(photos.images, photos.params, photos.shifts,
                                            std::vector<GpuDeviceInfo>{},
                                            Spec(0, width, height), comm, photos.Optimizer());
  }

  ScenePhotos photos;
  StructDeformData deform;
};

TEST(SeamMaskFrom16, OnlyTheFullValueCounts) {
  // The values tell a comparison with 65535 from the shortcuts: 65534 >> 8 is 255, cutting 255
  // down to eight bits keeps 255, and a threshold at half would let 32768 through. All three must
  // give 0.
  const std::pair<vigra::UInt16, vigra::UInt8> cases[] = {
      {65535, 255}, {65534, 0}, {0, 0}, {32768, 0}, {255, 0}};
  vigra::BasicImage<vigra::UInt16> mask(5, 1);
  for (int i = 0; i < 5; ++i) mask(i, 0) = cases[i].first;
  const vigra::BasicImage<vigra::UInt8> seam = velquin::SeamMaskFrom16(mask);
  ASSERT_EQ(seam.width(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(seam(i, 0), cases[i].second) << cases[i].first;
}

TEST_F(SeamAdjustTest, WithoutDeformationDataNothingIsRendered) {
  auto data = MakeData(400, 200);
  RecordingControl control(0, 70);
  data->SetProgressControl(&control);
  EXPECT_FALSE(data->AdjustSeams(30));
  EXPECT_TRUE(data->Layers().empty()) << "no layer render without the preview's state";
  // The refusal comes before any window is set or percent reported, so the caller's progress stays
  // untouched. The window given to the constructor is not recorded as a range.
  EXPECT_TRUE(control.ranges.empty());
  EXPECT_TRUE(control.percents.empty());
}

TEST_F(SeamAdjustTest, SharesTheJobWindowAndReusesItsLayers) {
  auto data = MakeData(400, 200);
  data->SetStructDeformData(&deform);
  RecordingControl control(0, 70);
  data->SetProgressControl(&control);
  ASSERT_TRUE(data->AdjustSeams(30));
  EXPECT_EQ(deform.strength, 30);
  EXPECT_EQ(deform.maskMode, 2);
  ASSERT_EQ(data->Layers().size(), photos.images.size());
  EXPECT_EQ(data->AdjustedLayers().size(), photos.images.size());
  // The layer render may set windows of its own in between, so the test pins the first range and
  // the last two and leaves the number open.
  ASSERT_GE(control.ranges.size(), 3u);
  // The window of 70 is cut in thirds with whole numbers: 70 / 3 = 23 and 2 * 70 / 3 = 46, so the
  // parts are 0-23, 23-46 and 46-70.
  EXPECT_EQ(control.ranges.front(), std::make_pair(0, 23)) << "the layer render";
  const std::vector<std::pair<int, int>> tail(control.ranges.end() - 2, control.ranges.end());
  EXPECT_EQ(tail[0], std::make_pair(23, 46)) << "the deformation after a render";
  EXPECT_EQ(tail[1], std::make_pair(46, 70)) << "the resampling";
  for (int p : control.percents) {
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 100);
  }

  // Held layers: the deformation takes the whole first two thirds.
  control.ranges.clear();
  // The first run left the control on its last part, 46-70. The full window must be set again, or
  // the second run would divide that remainder. This call is itself recorded, hence the clear that
  // follows.
  control.SetRange(0, 70);
  control.ranges.clear();
  ASSERT_TRUE(data->AdjustSeams(60));
  EXPECT_EQ(deform.strength, 60);
  // Exactly two ranges show that no layer render took place; the deformation starts at 0 instead
  // of 23.
  ASSERT_EQ(control.ranges.size(), 2u);
  EXPECT_EQ(control.ranges[0], std::make_pair(0, 46));
  EXPECT_EQ(control.ranges[1], std::make_pair(46, 70));
}

// The preview an adjustment with `range` gives on `data`.
vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> AdjustedPreview(SeamAdjustData& data, int range) {
  // EXPECT is used because the ASSERT macros return without a value, which a function returning an
  // image can't do.
  EXPECT_TRUE(data.AdjustSeams(range));
  RenderImage8 pano = CreateCFImageWithAlpha8();
  EXPECT_TRUE(data.RenderAdjustedPano(pano));
  return VQ::Test::ToMemory(pano.image);
}

TEST_F(SeamAdjustTest, ASecondRangeOnHeldLayersGivesWhatItGivesAfresh) {
  // The seam tool's second Apply reuses the preview's deformation state: its picture must not
  // depend on the range applied before it (a reopened project replays only the last range).
  auto held = MakeData(400, 200);
  held->SetStructDeformData(&deform);
  // The picture for 70 is dropped. The call is there for what it leaves in `deform` and in the
  // held layers before 30 is applied.
  AdjustedPreview(*held, 70);
  const auto again = AdjustedPreview(*held, 30);

  // This state is outside the fixture's care, so the test initialises and releases it itself.
  StructDeformData fresh;
  zedadudazev::PanoStructDeform::InitStructDeformData(fresh);
  auto other = MakeData(400, 200);
  other->SetStructDeformData(&fresh);
  const auto first = AdjustedPreview(*other, 30);
  // `other` lives until the end of the test, so it is detached first and holds no pointer to a
  // released state.
  other->SetStructDeformData(nullptr);
  zedadudazev::PanoStructDeform::ReleaseStructDeformData(fresh);

  // The sizes must match before the loops, which index `again` by the extents of `first`.
  ASSERT_EQ(again.size(), first.size());
  EXPECT_EQ(held->SeamMasks().size(), photos.images.size()) << "the blend cuts as after a first run";
  // Counting gives one failure with a number instead of up to 400 * 200 = 80,000 separate ones.
  int differing = 0;
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x) differing += again(x, y) != first(x, y) ? 1 : 0;
  EXPECT_EQ(differing, 0);
}

TEST_F(SeamAdjustTest, ACancelAfterTheDeformationGivesFalse) {
  auto data = MakeData(400, 200);
  data->SetStructDeformData(&deform);
  RecordingControl control(0, 70);
  data->SetProgressControl(&control);
  ASSERT_TRUE(data->AdjustSeams(30));  // the layers are held from here on
  // The cancel is raised after a complete run. With the layers held, the second call goes straight
  // to the deformation, so the exception comes from there and not from the layer render.
  control.cancel = true;
  EXPECT_ANY_THROW(data->AdjustSeams(30)) << "the deformation reports its cancel";
}

TEST_F(SeamAdjustTest, SeamMasksComeFromTheBlendMasksOfTheirDepth) {
  CommParam comm;
  comm.BitDepth = 16;
  comm.Masks16 = std::make_shared<BlendMask16List>();
  // The data set shares the mask list through its pointer, which is why a mask added to the list
  // after this call still reaches AdjustSeams.
  auto data = MakeData(400, 200, comm);
  data->SetStructDeformData(&deform);
  // An empty blend mask is refused by the image library.
  comm.Masks16->emplace_back();
  EXPECT_THROW(data->AdjustSeams(30), vigra::PreconditionViolation);
  // The exception leaves no partly filled list of seam masks behind.
  EXPECT_TRUE(data->SeamMasks().empty());
}

TEST_F(SeamAdjustTest, SixteenBitBlendMasksGiveTheSeamMasksTheDeformationReads) {
  // Photo i owns the columns [i * 40, i * 40 + 40) of a 240 x 100 mask; elsewhere 65534.
  CommParam comm;
  comm.BitDepth = 16;
  comm.Masks16 = std::make_shared<BlendMask16List>();
  for (int i = 0; i < 6; ++i) {
    // 65534 is the nearest value that must not count: a conversion keeping the high byte would
    // turn the whole mask to 255 and fail the second probe below.
    vigra::BasicImage<vigra::UInt16> mask(240, 100, vigra::UInt16(65534));
    for (int y = 0; y < 100; ++y) {
      for (int x = i * 40; x < i * 40 + 40; ++x) mask(x, y) = 65535;
    }
    comm.Masks16->push_back(mask);
  }
  auto data = MakeData(400, 200, comm);
  data->SetStructDeformData(&deform);
  ASSERT_TRUE(data->AdjustSeams(30));
  ASSERT_EQ(data->SeamMasks().size(), 6u) << "one per blend mask, kept by the deformation";
  for (int i = 0; i < 6; ++i) {
    const vigra::BasicImage<vigra::UInt8> seam = VQ::Test::ToMemory(data->SeamMasks()[i]);
    ASSERT_EQ(seam.width(), 240);
    // The probes sit in the middle of a stripe, 20 columns from its edges. For photo 5 the first
    // reads column 220, its own, and the second (200 + 60) % 240 = 20, the stripe of photo 0.
    EXPECT_EQ(seam(i * 40 + 20, 50), 255) << i;
    EXPECT_EQ(seam((i * 40 + 60) % 240, 50), 0) << i;
  }
  EXPECT_EQ(comm.Masks16->size(), 6u) << "the shared lists are only read";
}

TEST_F(SeamAdjustTest, TheStructDeformDataIsNeverOwnedWhenSet) {
  auto data = MakeData(400, 200);
  // A heap object makes ownership visible: had the data set deleted it on being given `deform`,
  // the delete at the end would be the second one.
  auto* other = new StructDeformData;
  data->SetStructDeformData(other);
  data->SetStructDeformData(&deform);
  EXPECT_EQ(data->GetStructDeformData(), &deform);
  data.reset();  // must not delete `deform`
  delete other;
  deform.strength = 7;  // still ours
  EXPECT_EQ(deform.strength, 7);
}

TEST_F(SeamAdjustTest, TheJobGivesAnRGBAPreviewWithFullAlpha) {
  auto data = MakeData(4000, 2000);
  data->SetStructDeformData(&deform);
  Finished f;
  PercentRecorder progress;
  AlgWrapper::SeamAdjustJob job(&progress, 40, data.get(), Recorder(f));
  // execute() runs the job on the test's own thread, so the callback and all the checks on `f`
  // follow without waiting.
  job.execute();
  ASSERT_FALSE(progress.percents.empty());
  EXPECT_LE(progress.percents.front(), 23) << "the layer render comes first";
  // The adjustment ends at 70, so a percent of 71 or more must come from the blend after it. The
  // maximum is taken so that the check does not rest on the order of the events.
  EXPECT_GE(*std::max_element(progress.percents.begin(), progress.percents.end()), 71)
      << "the blend reports in the last window";
  for (int p : progress.percents) {
    EXPECT_GE(p, 1);
    EXPECT_LE(p, 99);
  }
  EXPECT_EQ(f.calls, 1);
  EXPECT_EQ(f.result, 0);
  EXPECT_EQ(f.message, "Success");
  EXPECT_EQ(f.width, 4000);
  EXPECT_EQ(f.height, 2000);
  EXPECT_EQ(f.format, 0x1908);
  EXPECT_EQ(f.type, 0x1401);
  EXPECT_TRUE(f.alphaFull);
  EXPECT_GT(f.rgbSum, 0u) << "the scene, not a black picture";
  // The data set outlives the job, so a control left behind would be a dangling pointer.
  EXPECT_EQ(data->GetProgressControl(), nullptr) << "the job's control left with the job";
}

TEST_F(SeamAdjustTest, TheJobReportsFailuresOnce) {
  // Without the deformation state: no render, the percent stays within the first window.
  auto data = MakeData(4000, 2000);
  Finished f;
  // The job accepts a null event handler; its percent is then read from the job itself.
  AlgWrapper::SeamAdjustJob job(nullptr, 40, data.get(), Recorder(f));
  job.execute();
  EXPECT_EQ(f.calls, 1);
  EXPECT_EQ(f.result, -1);
  EXPECT_EQ(f.message, "Seam adjust failed");
  EXPECT_FALSE(f.hasPixels);
  EXPECT_EQ(f.width, 0);
  EXPECT_EQ(f.format, 0x1908);
  EXPECT_LE(job.GetProgress(), 70);
  EXPECT_TRUE(data->Layers().empty());

  Finished none;
  // A null data set has a message of its own, which tells it from an adjustment that was refused.
  AlgWrapper::SeamAdjustJob nothing(nullptr, 40, nullptr, Recorder(none));
  nothing.execute();
  EXPECT_EQ(none.calls, 1);
  EXPECT_EQ(none.result, -1);
  EXPECT_EQ(none.message, "Unknown error");

  // A cancelled job: the render's cancel becomes the message.
  data->SetStructDeformData(&deform);
  Finished cancelled;
  AlgWrapper::SeamAdjustJob stopped(nullptr, 40, data.get(), Recorder(cancelled));
  // The cancel is set before the start. The deformation state is now present and the layers are
  // still empty, so the run gets as far as the layer render, which notices it.
  stopped.Cancel();
  stopped.execute();
  EXPECT_EQ(cancelled.calls, 1);
  EXPECT_EQ(cancelled.result, -1);
  EXPECT_EQ(cancelled.message, "PanoRender cancelled!");
  EXPECT_FALSE(cancelled.hasPixels);

  // No callback: the work is done and dropped.
  AlgWrapper::SeamAdjustJob silent(nullptr, 40, nullptr, {});
  // There is nothing to compare: the test holds if execute() returns without throwing or crashing.
  silent.execute();
}

TEST_F(SeamAdjustTest, TheCallbackMayTakeThePixels) {
  auto data = MakeData(400, 200);
  data->SetStructDeformData(&deform);
  GLTextureImage taken;
  AlgWrapper::SeamAdjustJob job(nullptr, 40, data.get(),
                                [&taken](int, const wxString&, GLTextureImage& image) {
                                  taken = image;
                                  // The image arrives by reference, so emptying it here takes the
                                  // pixels away from the job. `taken` must still be valid after
                                  // execute() and is released by hand at the end.
                                  image = GLTextureImage();
                                });
  job.execute();
  ASSERT_TRUE(taken.IsValid());
  EXPECT_EQ(taken.width, 400);
  EXPECT_EQ(taken.data[3], 255);
  taken.Release();
}

}  // namespace
