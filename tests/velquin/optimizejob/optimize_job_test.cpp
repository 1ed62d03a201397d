// The alignment job: its completion event, the outcomes that need no photo pixels, and the
// whole pipeline on photos rendered from a synthetic world with known cameras.
#include <gtest/gtest.h>
#include <omp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "datamodel/data_model.h"
#include "panocoordstrans/panocoordstrans.h"
#include "panocoordstrans/rotation.h"
#include "platform/memory.h"
#include "platform/tempdir.h"
#include "support/event_recorder.h"
#include "support/log_capture.h"
#include "support/synthetic_scene.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "tests/optimizer/synthetic_rig.h"
#include "threadpool/progressevent.h"
#include "threadpool/threadpool.h"
#include "velquin/optimize/control_points.h"
#include "velquin/optimizejob/optimize_job.h"

namespace {

using VQ::Test::EventRecorder;
using VQ::Test::LogCapture;
using VQ::Test::SceneCamera;
using VQ::Test::TempDir;
using VQ::Test::WaitFor;

SourceImage Photo(const std::string& name, int w = 4000, int h = 3000, int orientation = 1) {
  SourceImage s;
  s.FileName = name;
  s.Enable = true;
  s.BitDepth = 8;
  s.Orientation = orientation;
  s.Rect = ImageRect{0, 0, w, h};
  s.Info.Type = 3;
  s.Info.HFov = 60;
  s.Info.VFov = 45;
  return s;
}

// Runs the job on this thread and returns the event it queued.
std::shared_ptr<vqOptimizeOverEvent> RunHere(DataModel& model) {
  EventRecorder recorder;
  {
    velquin::OptimizeJob job(&recorder, &model, "folder");
    job.execute();
  }
  EXPECT_TRUE(WaitFor([&] { return recorder.count() > 0; }));
  const auto events = recorder.OfType(vqEVT_OPTIMIZE_OVER);
  if (events.size() != 1u) return nullptr;
  return std::static_pointer_cast<vqOptimizeOverEvent>(events[0]);
}

TEST(OptimizeOverEvent, TypeFieldsAndCloneCopy) {
  vqOptimizeOverEvent e(wxEVT_NULL, 4);
  EXPECT_EQ(e.GetEventType(), vqEVT_OPTIMIZE_OVER) << "the type is fixed whatever is passed";
  EXPECT_TRUE(e.IsAllowed());
  EXPECT_EQ(e.GetRequestValue(), -1);
  e.SetResult(-1);
  e.SetMessage("boom");
  e.SetRequestValue(17);
  e.Veto();
  std::unique_ptr<wxEvent> c(e.Clone());
  auto* copy = dynamic_cast<vqOptimizeOverEvent*>(c.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetResult(), -1);
  EXPECT_EQ(copy->GetMessage(), "boom");
  EXPECT_EQ(copy->GetRequestValue(), 17);
  EXPECT_FALSE(copy->IsAllowed());
  EXPECT_EQ(copy->GetId(), 4);
}

struct OutcomeCase {
  const char* name;
  std::vector<SourceImage> photos;
  int result;
  const char* message;
};
std::vector<OutcomeCase> Outcomes() {
  SourceImage off = Photo("/p/off.jpg");
  off.Enable = false;
  SourceImage s1 = Photo("/p/s1.jpg"), s2 = Photo("/p/s2.jpg");
  s1.Shift = s2.Shift = true;
  SourceImage nameless = Photo("");
  return {
      {"NoEnabledPhoto", {off}, -3, ""},
      {"EmptyProject", {}, -3, ""},
      {"TwoShiftPhotos", {Photo("/p/a.jpg"), s1, s2}, -1, "number of shifted images is more than 1"},
      {"LoneShiftPhoto", {s1}, -1, "no stitch image"},
      {"NamelessRecord", {Photo("/p/a.jpg"), nameless}, -1, "hanlde error"},
  };
}
class JobOutcomes : public ::testing::TestWithParam<OutcomeCase> {};
TEST_P(JobOutcomes, ResultAndMessage) {
  const OutcomeCase& c = GetParam();
  DataModel model;
  for (const SourceImage& s : c.photos) model.AppendImage(s);
  const auto e = RunHere(model);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetResult(), c.result);
  EXPECT_EQ(e->GetMessage().utf8_string(), c.message);
  EXPECT_EQ(e->GetRequestValue(), -1);
  EXPECT_EQ(model.GetImageParamCount(), 0u) << "nothing written";
}
INSTANTIATE_TEST_SUITE_P(All, JobOutcomes, ::testing::ValuesIn(Outcomes()),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(OptimizeJob, MissingPhotoFileIsAnErrorWithTheImportersMessage) {
  DataModel model;
  model.AppendImage(Photo("/nonexistent/a.jpg"));
  model.AppendImage(Photo("/nonexistent/b.jpg"));
  const auto e = RunHere(model);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetResult(), -1);
  EXPECT_FALSE(e->GetMessage().empty());
}

struct SingleCase {
  const char* name;
  SourceImage photo;
  bool with_shift;
  int width, height, src_type;
  double cx, cy, radius, hfov;
};
std::vector<SingleCase> Singles() {
  SourceImage turned = Photo("/p/t.jpg", 4000, 3000, 6);
  SourceImage drum = Photo("/p/d.jpg");
  drum.Info.Type = 1;
  drum.Info.HFov = 180;
  drum.Info.VFov = 120;
  drum.Info.Center_X = 2000;
  drum.Info.Center_Y = 1500;
  drum.Info.Radius = 1400;
  return {
      {"Landscape", Photo("/p/a.jpg"), false, 4000, 3000, 3, 1999.5, 1499.5, 1500, 60},
      {"WithAShiftPhoto", Photo("/p/a.jpg"), true, 4000, 3000, 3, 1999.5, 1499.5, 1500, 60},
      {"TurnedPortraitTakesTheSmallerFov", turned, false, 3000, 4000, 3, 1499.5, 1999.5, 1500, 45},
      {"DrumIsItsCircleSquare", drum, false, 2800, 2800, 0, 1399.5, 1399.5, 1400, 180},
  };
}
class SinglePhoto : public ::testing::TestWithParam<SingleCase> {};
TEST_P(SinglePhoto, DefaultParametersWithoutSearch) {
  const SingleCase& c = GetParam();
  DataModel model;
  model.AppendImage(c.photo);  // no file behind it: nothing may be loaded
  if (c.with_shift) {
    SourceImage s = Photo("/p/shift.jpg");
    s.Shift = true;
    model.AppendImage(s);
  }
  CommParam comm;
  comm.sph_roi_hfov = 123;
  model.SetCommParam(comm);
  const auto e = RunHere(model);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetResult(), 0);
  EXPECT_TRUE(e->GetMessage().empty());
  ImageParam p;
  ASSERT_EQ(model.GetImageParam(c.photo.FileName, p), 1);
  EXPECT_EQ(p.Width, c.width);
  EXPECT_EQ(p.Height, c.height);
  EXPECT_EQ(p.Src_Type, c.src_type);
  EXPECT_EQ(p.Center_X, c.cx);
  EXPECT_EQ(p.Center_Y, c.cy);
  EXPECT_EQ(p.Radius, c.radius);
  EXPECT_EQ(p.Hfov, c.hfov);
  EXPECT_EQ(p.Yaw, 0);
  EXPECT_EQ(p.Pitch, 0);
  EXPECT_EQ(p.Roll, 0);
  EXPECT_FALSE(p.Tilt);
  EXPECT_FALSE(p.Trans);
  EXPECT_EQ(p.expos_correct_ref_idx, -1);
  EXPECT_EQ(p.gain_G, 1.0);
  EXPECT_EQ(model.GetImageParamCount(), 1u);
  EXPECT_EQ(model.HasFeatures(c.photo.FileName), 0) << "no feature search";
  EXPECT_EQ(model.GetCommParam().sph_roi_hfov, 360) << "the default range replaces the old one";
  EXPECT_EQ(model.GetCommParam().OptimizerSetting, -1);
}
INSTANTIATE_TEST_SUITE_P(All, SinglePhoto, ::testing::ValuesIn(Singles()),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- Rescue matching on synthetic features ----

// Random 128-value descriptors (255 x a unit vector); `shared` of them appear in both photos,
// moved by (dx, dy) in the second one.
void StoreSyntheticFeatures(DataModel& model, int shared, uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0), pos(100.0, 900.0);
  auto descriptor = [&] {
    std::vector<double> d(128);
    double n = 0;
    for (double& v : d) {
      v = u(gen);
      n += v * v;
    }
    for (double& v : d) v *= 255.0 / std::sqrt(n);
    return d;
  };
  auto feature = [](double x, double y, std::vector<double> d) {
    FeaturePoint f;
    f.x = x;
    f.y = y;
    f.descriptor = std::move(d);
    f.length = 128;
    return f;
  };
  std::vector<FeaturePoint> a, b;
  for (int k = 0; k < shared; ++k) {
    const std::vector<double> d = descriptor();
    const double x = pos(gen), y = pos(gen);
    a.push_back(feature(x, y, d));
    b.push_back(feature(x * 0.9 + 60, y * 0.95 + 20, d));  // one affine map for all
  }
  for (int k = 0; k < 40; ++k) {
    a.push_back(feature(pos(gen), pos(gen), descriptor()));
    b.push_back(feature(pos(gen), pos(gen), descriptor()));
  }
  const int32_t widths[2] = {1000, 1000}, heights[2] = {1000, 1000}, offsets[4] = {0, 999, 0, 999};
  ASSERT_TRUE(model.SetFeatures("/p/a.jpg", a, widths, heights, offsets, 0));
  ASSERT_TRUE(model.SetFeatures("/p/b.jpg", b, widths, heights, offsets, 0));
}

// The optimiser stages write fixed-name files; without a project folder they must land in a
// private folder of the run, never in the current folder, and be gone afterwards.
TEST(OptimizerWorkFolder, AModelWithoutOneGetsAPrivateFolderRemovedWithTheRun) {
  DataModel model;
  model.AppendImage(Photo("/p/a.jpg", 1000, 1000));
  model.AppendImage(Photo("/p/b.jpg", 1000, 1000));
  std::vector<SourceImage> images;
  model.GetEnabledImages(images);
  std::string folder;
  {
    AlgWrapper::OptimizeWrapper wrapper(&model);
    OptimizerParams P, Q;
    wrapper.PrepareOptimizerInput(images, {}, {}, false, P);
    wrapper.PrepareOptimizerInput(images, {}, {}, false, Q);
    folder = P.work_folder;
    EXPECT_EQ(Q.work_folder, folder) << "one folder for the whole run";
    const std::string base = VQ::Platform::ProgramTempDir() + "/";
    ASSERT_EQ(folder.compare(0, base.size(), base), 0) << folder;
    ASSERT_EQ(folder.back(), '/');
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(VQ::Test::WriteFileText(folder + "global_cpts.txt", "x"));
  }
  struct stat st {};
  EXPECT_NE(::stat(folder.c_str(), &st), 0) << "removed with the run";
}

TEST(OptimizerWorkFolder, TheModelsFolderIsUsedWithItsSeparator) {
  TempDir dir;
  DataModel model;
  model.AppendImage(Photo("/p/a.jpg", 1000, 1000));
  model.SetWorkFolder(dir.path());
  std::vector<SourceImage> images;
  model.GetEnabledImages(images);
  AlgWrapper::OptimizeWrapper wrapper(&model);
  OptimizerParams P;
  wrapper.PrepareOptimizerInput(images, {}, {}, false, P);
  EXPECT_EQ(P.work_folder, dir.path() + "/");
}

TEST(RescueMatching, PairsWithFewerThanFiveRansacInliersAddNothing) {
  // RANSAC keeps a pair only with 5 or more inliers, so "more than 3 kept matches" and "4 or
  // fewer add nothing" agree: 4 true matches rescue nothing, 8 rescue the pair.
  for (int shared : {4, 8}) {
    DataModel model;
    model.AppendImage(Photo("/p/a.jpg", 1000, 1000));
    model.AppendImage(Photo("/p/b.jpg", 1000, 1000));
    StoreSyntheticFeatures(model, shared, 3u);
    std::vector<SourceImage> images;
    model.GetEnabledImages(images);
    AlgWrapper::OptimizeWrapper wrapper(&model);
    std::vector<ImageIndexPair> linked;
    std::vector<ImageMatch> transfused;
    ::testing::internal::CaptureStdout();
    wrapper.MatchUnlinkedImages(images, {}, {1}, linked, transfused);
    ::testing::internal::GetCapturedStdout();
    if (shared == 4) {
      EXPECT_TRUE(transfused.empty());
      EXPECT_TRUE(linked.empty());
      continue;
    }
    // With two photos the predecessor and the successor are the same photo: one visit.
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_EQ(linked[0], ImageIndexPair(1, 0)) << "the rescued photo stays first";
    ASSERT_GE(transfused.size(), 5u);
    for (const ImageMatch& m : transfused) {
      EXPECT_EQ(m.image1, 1);
      EXPECT_EQ(m.image2, 0);
    }
  }
}

// ---- The whole pipeline on rendered photos ----

RotationMatrix Rot(double y, double p, double r) {
  return RotationMatrix::FromYawPitchRoll(VQ::Camera::DegToRad(y), VQ::Camera::DegToRad(p),
                                          VQ::Camera::DegToRad(r));
}

// Angle in degrees of the rotation a^T b.
double AngleBetween(const RotationMatrix& a, const RotationMatrix& b) {
  double trace = 0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) trace += a.m[k][i] * b.m[k][i];
  const double c = std::max(-1.0, std::min(1.0, (trace - 1.0) / 2.0));
  return VQ::Camera::RadToDeg(std::acos(c));
}

RotationMatrix Relative(const RotationMatrix& first, const RotationMatrix& other) {
  RotationMatrix t;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) t.m[i][k] = first.m[k][i];
  return RotationMatrix::Multiply(t, other);
}

struct RenderedSet {
  TempDir dir;
  DataModel model;
  std::vector<SceneCamera> truth;
};

// A closed ring of eight 60-degree photos at 45-degree yaw steps, a little pitch and roll
// each; `wide` lists the photos saved with 16-bit samples. (A partial row leaves the field of
// view and the distortion trading against each other: with whole-pixel control points six
// photos at 50-degree steps drift by about a degree.)
void MakeRenderedSet(RenderedSet& set, const std::vector<int>& wide = {}) {
  const VQ::Test::SyntheticWorld& world = VQ::Test::DefaultWorld();
  for (int i = 0; i < 8; ++i) {
    SceneCamera c;
    c.width = 1200;
    c.height = 900;
    c.hfov = 60;
    c.yaw = -157.5 + 45 * i;
    c.pitch = 3.0 * std::sin(1.7 * i);
    c.roll = 2.0 * std::cos(2.3 * i);
    set.truth.push_back(c);
    const bool sixteen = std::find(wide.begin(), wide.end(), i) != wide.end();
    const std::string path = set.dir.file("photo" + std::to_string(i) + (sixteen ? ".png" : ".jpg"));
    const VQ::Test::SceneImage8 photo = VQ::Test::RenderPhoto(world, c);
    ASSERT_TRUE(sixteen ? VQ::Test::SavePhoto16(photo, path) : VQ::Test::SavePhoto(photo, path));
    SourceImage s = Photo(path, c.width, c.height);
    s.BitDepth = sixteen ? 16 : 8;
    s.Info.HFov = 57;  // a first estimate a little off
    s.Info.VFov = 57 * 0.75;
    set.model.AppendImage(s);
  }
  set.model.SetWorkFolder(set.dir.path() + "/");
}

// `set.truth` holds the cameras of the enabled photos that are not in `left_out`, in order.
void ExpectTruthRecovered(RenderedSet& set, const std::vector<std::string>& left_out = {}) {
  std::vector<SourceImage> all, images;
  set.model.GetEnabledImages(all);
  for (const SourceImage& s : all) {
    if (std::find(left_out.begin(), left_out.end(), s.FileName) == left_out.end())
      images.push_back(s);
  }
  std::vector<ImageParam> got(images.size());
  for (size_t i = 0; i < images.size(); ++i)
    ASSERT_EQ(set.model.GetImageParam(images[i].FileName, got[i]), 1) << i;
  const RotationMatrix r0 = Rot(got[0].Yaw, got[0].Pitch, got[0].Roll);
  const SceneCamera& t0 = set.truth[0];
  const RotationMatrix q0 = Rot(t0.yaw, t0.pitch, t0.roll);
  for (size_t i = 1; i < images.size(); ++i) {
    const SceneCamera& t = set.truth[i];
    const double off = AngleBetween(Relative(r0, Rot(got[i].Yaw, got[i].Pitch, got[i].Roll)),
                                    Relative(q0, Rot(t.yaw, t.pitch, t.roll)));
    // The set's orientation is free (levelled, yaw centred): compare each photo's rotation
    // relative to photo 0, within 0.3 degrees.
    EXPECT_LT(off, 0.3) << "photo " << i;
  }
  for (size_t i = 0; i < images.size(); ++i) EXPECT_NEAR(got[i].Hfov, 60.0, 0.5) << i;
}

TEST(OptimizeJobPipeline, RenderedPhotosAlignOnThePoolAndASecondRunReusesEverything) {
  RenderedSet set;
  MakeRenderedSet(set);
  if (HasFatalFailure()) return;

  EventRecorder recorder;
  VQ::ThreadPool::ThreadPool pool;
  ASSERT_TRUE(pool.Start());
  auto* job = new velquin::OptimizeJob(&recorder, &set.model, "");
  job->SetRequestValue(5);
  pool.AddJob(job);
  ASSERT_TRUE(WaitFor([&] { return !recorder.OfType(vqEVT_OPTIMIZE_OVER).empty(); }, 300000));
  pool.Stop();
  const auto e = std::static_pointer_cast<vqOptimizeOverEvent>(
      recorder.OfType(vqEVT_OPTIMIZE_OVER)[0]);
  ASSERT_EQ(e->GetResult(), 0) << e->GetMessage().utf8_string();
  EXPECT_EQ(e->GetRequestValue(), 5);

  std::vector<SourceImage> images;
  set.model.GetEnabledImages(images);
  for (const SourceImage& s : images) EXPECT_EQ(set.model.HasFeatures(s.FileName), 1);
  std::vector<MatchPoint> points;
  ASSERT_EQ(set.model.GetMatchPoints(images[0].FileName, images[1].FileName, points), 1);
  EXPECT_GE(points.size(), 3u);
  EXPECT_EQ(set.model.GetOptimizerParams().image_count, 8);
  ExpectTruthRecovered(set);
  // Photos across the ring never overlap: the connectivity report has no weak pair for them.
  std::vector<std::vector<int32_t>> groups;
  std::vector<ImageIndexPair> weak;
  std::vector<int32_t> orphaned;
  ComputeConnectInfo(set.model, groups, weak, orphaned);
  EXPECT_EQ(weak.size(), 0u);
  EXPECT_TRUE(orphaned.empty());
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].size(), 8u);

  // Stored features and linking match points: no detection, no matching, the same answer.
  ImageParam first;
  set.model.GetImageParam(images[2].FileName, first);
  set.model.ClearImageParams();
  LogCapture log;
  const auto again = RunHere(set.model);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetResult(), 0);
  EXPECT_FALSE(log.Contains("number of feature points")) << log.AllText();
  EXPECT_FALSE(log.Contains("initial match points"));
  EXPECT_TRUE(log.Contains("opt successful"));
  ExpectTruthRecovered(set);
}

// Cancels its job once a progress report reaches `at`; keeps the percents and the end.
class CancelAt : public wxEvtHandler {
 public:
  explicit CancelAt(int at) : at_(at) {}
  void QueueEvent(wxEvent* event) override {
    if (auto* progress = dynamic_cast<vqProgressEvent*>(event)) {
      percents.push_back(progress->GetPercent());
      if (progress->GetPercent() >= at_ && job) job->Cancel();
    } else if (auto* over = dynamic_cast<vqOptimizeOverEvent*>(event)) {
      result = over->GetResult();
    }
    delete event;
  }
  velquin::OptimizeJob* job = nullptr;
  std::vector<int> percents;
  std::optional<int> result;

 private:
  int at_;
};

// The alignment reports its stages and stops at the first report after a cancel, up to the
// last one before the results would be written: no photo gets camera parameters then.
TEST(OptimizeJobPipeline, ACancelEndsTheAlignmentBeforeAnyResultIsWritten) {
  RenderedSet set;
  MakeRenderedSet(set);
  if (HasFatalFailure()) return;
  for (int at : {3, 56, 95}) {
    SCOPED_TRACE(at);
    DataModel model = set.model;
    CancelAt handler(at);
    {
      velquin::OptimizeJob job(&handler, &model, "");
      handler.job = &job;
      job.execute();
    }
    ASSERT_TRUE(handler.result.has_value());
    EXPECT_EQ(*handler.result, velquin::OptimizeJob::kCancelled);
    ASSERT_FALSE(handler.percents.empty());
    EXPECT_GE(handler.percents.back(), at) << "stopped at the report that saw the cancel";
    EXPECT_TRUE(std::is_sorted(handler.percents.begin(), handler.percents.end()));
    std::vector<SourceImage> images;
    model.GetEnabledImages(images);
    for (const SourceImage& image : images) {
      ImageParam param;
      EXPECT_NE(model.GetImageParam(image.FileName, param), 1) << image.FileName;
    }
  }
  // Uncancelled, the percents climb through the stages.
  DataModel model = set.model;
  CancelAt watcher(1000);
  velquin::OptimizeJob job(&watcher, &model, "");
  job.execute();
  ASSERT_EQ(watcher.result, std::optional<int>(0));
  for (int stage : {2, 55, 70, 95}) {
    EXPECT_NE(std::find(watcher.percents.begin(), watcher.percents.end(), stage),
              watcher.percents.end())
        << stage;
  }
}

// The photos are searched side by side, as many at once as memory allows; the features must
// be those of a search one photo at a time, and a photo that cannot be read ends the search
// with the photos before it stored.
TEST(FeatureSearch, SideBySideFindsWhatOneAtATimeFinds) {
  RenderedSet set;
  MakeRenderedSet(set, {5});
  if (HasFatalFailure()) return;
  std::vector<SourceImage> images;
  set.model.GetEnabledImages(images);
  auto search = [&](int threads, std::uint64_t memory, DataModel& model) {
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    if (memory > 0) {
      VQ::Platform::MemoryStatus status;
      status.totalPhysical = status.availPhysical = memory;
      status.totalVirtual = status.availVirtual = memory;
      VQ::Platform::SetMemoryStatusOverride(status);
    }
    for (const SourceImage& s : images) model.AppendImage(s);
    AlgWrapper::OptimizeWrapper wrapper(&model);
    ::testing::internal::CaptureStdout();
    wrapper.DoSearch(images);
    ::testing::internal::GetCapturedStdout();
    VQ::Platform::SetMemoryStatusOverride(std::nullopt);
    omp_set_num_threads(saved);
  };
  DataModel one, many, few;
  search(1, 0, one);
  search(6, 0, many);
  search(6, 200u << 20, few);  // two detections at a time, each with its loops on one thread
  for (const SourceImage& s : images) {
    std::vector<FeaturePoint> a;
    FeatureSize ra, wa;
    ASSERT_EQ(one.GetFeatures(s.FileName, a, ra, wa), 1);
    EXPECT_GT(a.size(), 200u) << s.FileName;
    for (DataModel* other : {&many, &few}) {
      std::vector<FeaturePoint> b;
      FeatureSize rb, wb;
      ASSERT_EQ(other->GetFeatures(s.FileName, b, rb, wb), 1);
      ASSERT_EQ(a.size(), b.size()) << s.FileName;
      for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].x, b[k].x) << s.FileName << " feature " << k;
        EXPECT_EQ(a[k].y, b[k].y) << s.FileName << " feature " << k;
        EXPECT_EQ(a[k].descriptor, b[k].descriptor) << s.FileName << " feature " << k;
      }
      EXPECT_EQ(ra.width, rb.width);
      EXPECT_EQ(wa.height, wb.height);
    }
  }
}

TEST(FeatureSearch, AnUnreadablePhotoStopsTheSearchWithTheOnesBeforeItStored) {
  RenderedSet set;
  MakeRenderedSet(set);
  if (HasFatalFailure()) return;
  std::vector<SourceImage> images;
  set.model.GetEnabledImages(images);
  ASSERT_EQ(std::remove(images[3].FileName.c_str()), 0);
  AlgWrapper::OptimizeWrapper wrapper(&set.model);
  ::testing::internal::CaptureStdout();
  EXPECT_ANY_THROW(wrapper.DoSearch(images));
  ::testing::internal::GetCapturedStdout();
  for (size_t i = 0; i < images.size(); ++i)
    EXPECT_EQ(set.model.HasFeatures(images[i].FileName) == 1, i < 3) << "photo " << i;
}

TEST(OptimizeJobPipeline, PhotosTooSmallForFeaturesAreLeftUnlinkedAndTheOthersAlign) {
  RenderedSet set;
  MakeRenderedSet(set);
  if (HasFatalFailure()) return;
  // A one-pixel photo among the others and a 65285 x 4 strip at the end of the list.
  const std::string dot = set.dir.file("dot.png"), strip = set.dir.file("strip.png");
  ASSERT_TRUE(VQ::Test::SavePhoto(VQ::Test::SceneImage8(1, 1), dot));
  ASSERT_TRUE(VQ::Test::SavePhoto(VQ::Test::SceneImage8(65285, 4), strip));
  std::vector<SourceImage> good;
  set.model.GetEnabledImages(good);
  DataModel model;
  for (size_t i = 0; i < good.size(); ++i) {
    if (i == 3) model.AppendImage(Photo(dot, 1, 1));
    model.AppendImage(good[i]);
  }
  model.AppendImage(Photo(strip, 65285, 4));
  model.SetWorkFolder(set.model.GetWorkFolder());
  set.model = model;

  for (int run = 0; run < 2; ++run) {
    testing::internal::CaptureStdout();
    const auto e = RunHere(set.model);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->GetResult(), 0) << e->GetMessage().utf8_string();
    EXPECT_NE(out.find("[unlinked] " + dot + ": 1 x 1 pixels, too small for features"),
              std::string::npos)
        << "run " << run;
    EXPECT_NE(out.find("[unlinked] " + strip + ": 65285 x 4 pixels"), std::string::npos);
    for (const std::string& tiny : {dot, strip}) {
      ImageParam p;
      EXPECT_EQ(set.model.GetImageParam(tiny, p), 0) << tiny << " placed";
      std::vector<FeaturePoint> features;
      FeatureSize region, work;
      ASSERT_EQ(set.model.GetFeatures(tiny, features, region, work), 1);
      EXPECT_TRUE(features.empty());
    }
    EXPECT_EQ(set.model.GetOptimizerParams().image_count, 8);
    ExpectTruthRecovered(set, {dot, strip});
  }
}

TEST(OptimizeJobPipeline, MixedBitDepthsImportEachPhotoAtItsOwnDepth) {
  RenderedSet set;
  MakeRenderedSet(set, {0, 3});
  if (HasFatalFailure()) return;
  LogCapture log;
  const auto e = RunHere(set.model);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->GetResult(), 0) << e->GetMessage().utf8_string();
  std::vector<SourceImage> images;
  set.model.GetEnabledImages(images);
  for (const SourceImage& s : images) {
    std::vector<FeaturePoint> features;
    FeatureSize region, work;
    ASSERT_EQ(set.model.GetFeatures(s.FileName, features, region, work), 1);
    // A 16-bit photo read as 8 bits would saturate to white and give next to nothing.
    EXPECT_GT(features.size(), 200u) << s.FileName;
    EXPECT_EQ(region.width, 1200);
  }
  ExpectTruthRecovered(set);
}

TEST(OptimizeJobPipeline, CircularFisheyesAlign) {
  // Four 180-degree circular fisheyes at 90-degree yaw steps, each circle filling its square
  // photo; the set goes through the fisheye feature images and back into the crop squares.
  TempDir dir;
  DataModel model;
  std::vector<SceneCamera> truth;
  for (int i = 0; i < 4; ++i) {
    SceneCamera c;
    c.lens = 0;
    c.width = c.height = 1200;
    c.hfov = 180;
    c.yaw = -135 + 90 * i;
    c.pitch = 2.0 * std::sin(1.3 * i);
    c.roll = 1.5 * std::cos(0.7 * i);
    c.circle_radius = 600;
    truth.push_back(c);
    const std::string path = dir.file("fish" + std::to_string(i) + ".jpg");
    ASSERT_TRUE(VQ::Test::SavePhoto(VQ::Test::RenderPhoto(VQ::Test::DefaultWorld(), c), path));
    SourceImage s = Photo(path, 1200, 1200);
    s.Info.Type = 0;
    s.Info.HFov = s.Info.VFov = 180;
    s.Info.Center_X = s.Info.Center_Y = 600;
    s.Info.Radius = 600;
    model.AppendImage(s);
  }
  model.SetWorkFolder(dir.path() + "/");
  const auto e = RunHere(model);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->GetResult(), 0) << e->GetMessage().utf8_string();

  std::vector<SourceImage> images;
  model.GetEnabledImages(images);
  std::vector<ImageParam> got(4);
  for (size_t i = 0; i < 4; ++i) ASSERT_EQ(model.GetImageParam(images[i].FileName, got[i]), 1);
  const RotationMatrix r0 = Rot(got[0].Yaw, got[0].Pitch, got[0].Roll);
  const RotationMatrix q0 = Rot(truth[0].yaw, truth[0].pitch, truth[0].roll);
  for (size_t i = 1; i < 4; ++i) {
    const double off = AngleBetween(Relative(r0, Rot(got[i].Yaw, got[i].Pitch, got[i].Roll)),
                                    Relative(q0, Rot(truth[i].yaw, truth[i].pitch, truth[i].roll)));
    // A 1200-pixel circle spans 180 degrees (0.15 degrees per pixel): within 0.5 degrees.
    EXPECT_LT(off, 0.5) << "photo " << i;
  }
  EXPECT_EQ(got[0].Src_Type, 0);
  EXPECT_EQ(got[0].Width, 1200) << "the crop square";

  // The stored match points are in photo pixels again, inside the image circles.
  std::vector<MatchPoint> points;
  ASSERT_EQ(model.GetMatchPoints(images[0].FileName, images[1].FileName, points), 1);
  ASSERT_GE(points.size(), 3u);
  for (const MatchPoint& p : points) {
    EXPECT_LE(std::hypot(p.Left_X - 599.5, p.Left_Y - 599.5), 600.0);
    EXPECT_LE(std::hypot(p.Right_X - 599.5, p.Right_Y - 599.5), 600.0);
  }
}

// ---- The shift photo, from stored match points ----

// Photos 0..2 from the origin at yaws -40, 0, 40 (hfov 60, 1000 x 750) and photo 3, the shift
// photo, from a camera moved by (0.12, -0.05, 0.08) towards the wall one unit in front of yaw
// 0; all correspondences stored as match points, the feature sets as sizes only.
void MakeShiftProject(DataModel& model, const std::string& folder) {
  VQ::Test::Rig rig;
  for (double yaw : {-40.0, 0.0, 40.0}) {
    VQ::Test::RigCamera c;
    c.width = 1000;
    c.height = 750;
    c.hfov = 60;
    c.yaw = yaw;
    rig.cams.push_back(c);
  }
  VQ::Test::AddPairPoints(rig, 0, 1, 30, 11u);
  VQ::Test::AddPairPoints(rig, 1, 2, 30, 12u);

  ImageParams moved;
  moved.type = VQ::Camera::kRectilinear;
  moved.SetSize(1000, 750);
  moved.hfov = 60;
  moved.yaw = 8;
  moved.pitch = -4;
  moved.roll = 3;
  const double k[4] = {1, 0, 0, 0};
  moved.SetRadial(k, 4);
  moved.translation_enabled = 1;
  moved.SetTranslation(0.12, -0.05, 0.08);
  ProjParams to_moved;
  VQ::Test::RigPano(rig).InitProjParams(moved, to_moved, 0);
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> ux(-300, 300), uy(-200, 200);
  std::vector<MatchPoint> shift_points[3];
  for (int32_t j = 0; j < 3; ++j) {
    for (int attempt = 0; attempt < 5000 && shift_points[j].size() < 25; ++attempt) {
      const double x = ux(gen), y = uy(gen);
      double mx, my, px, py;
      if (!to_moved.PanoToImage(x, y, mx, my, true)) continue;
      mx += 499.5;
      my += 374.5;
      if (mx < 5 || my < 5 || mx > 994 || my > 744) continue;
      if (!VQ::Test::RigPanoToPixel(rig, j, x, y, px, py)) continue;
      MatchPoint p;
      p.Left_X = px;
      p.Left_Y = py;
      p.Right_X = mx;
      p.Right_Y = my;
      p.SysOrUser = 1;  // the user placed them: they survive any later matching
      shift_points[j].push_back(p);
    }
  }

  for (int i = 0; i < 4; ++i) {
    SourceImage s = Photo(folder + "/photo" + std::to_string(i) + ".jpg", 1000, 750);
    s.Shift = i == 3;
    model.AppendImage(s);
    const int32_t widths[2] = {1000, 1000}, heights[2] = {750, 750}, offsets[4] = {0, 999, 0, 749};
    ASSERT_TRUE(model.SetFeatures(s.FileName, {}, widths, heights, offsets, 0));
  }
  std::vector<SourceImage> images;
  model.GetEnabledImages(images);
  std::vector<MatchPoint> pair[2];
  for (const ImageMatch& m : rig.points) {
    MatchPoint p;
    p.Left_X = m.x1;
    p.Left_Y = m.y1;
    p.Right_X = m.x2;
    p.Right_Y = m.y2;
    pair[m.image1].push_back(p);
  }
  ASSERT_TRUE(model.SetMatchPoints(images[0].FileName, images[1].FileName, pair[0]));
  ASSERT_TRUE(model.SetMatchPoints(images[1].FileName, images[2].FileName, pair[1]));
  for (int j = 0; j < 3; ++j)
    ASSERT_TRUE(model.SetMatchPoints(images[static_cast<size_t>(j)].FileName, images[3].FileName,
                                     shift_points[j]));
  model.SetWorkFolder(folder + "/");
}

TEST(OptimizeJobPipeline, ShiftPhotoGetsItsViewpointCorrection) {
  TempDir dir;
  DataModel model;
  MakeShiftProject(model, dir.path());
  if (HasFatalFailure()) return;
  std::vector<SourceImage> images;
  model.GetEnabledImages(images);
  std::vector<MatchPoint> shift_before;
  model.GetMatchPoints(images[1].FileName, images[3].FileName, shift_before);

  const auto e = RunHere(model);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->GetResult(), 0) << e->GetMessage().utf8_string();

  const OptimizerParams& P = model.GetOptimizerParams();
  EXPECT_EQ(P.vc_image, 3);
  EXPECT_EQ(model.GetCommParam().OptimizerSetting, 3);
  // The correction's own acceptance bound: 1% of the optimiser panorama's height.
  EXPECT_LT(P.vc_residual, 0.01f * P.pano_height);
  EXPECT_EQ(model.GetShiftParamCount(), 1u);
  ShiftParam sp;
  model.GetShiftParam(images[3].FileName, sp);
  EXPECT_EQ(sp.src_img_type, 3);
  EXPECT_EQ(sp.dst_opt_pano_w, 2000);
  // The correction (tilt, translation) is kept in the ShiftParam; the photo's ImageParam is
  // its virtual pose from the common viewpoint.
  const double moved = std::fabs(sp.src_opt_trans_x) + std::fabs(sp.src_opt_trans_y) +
                       std::fabs(sp.src_opt_trans_z) + std::fabs(sp.src_opt_tilt_x) +
                       std::fabs(sp.src_opt_tilt_y) + std::fabs(sp.src_opt_tilt_z);
  EXPECT_GT(moved, 1e-3);
  ImageParam shifted;
  ASSERT_EQ(model.GetImageParam(images[3].FileName, shifted), 1);
  std::vector<MatchPoint> shift_after;
  model.GetMatchPoints(images[1].FileName, images[3].FileName, shift_after);
  ASSERT_EQ(shift_after.size(), shift_before.size()) << "pairs with the shift photo stay";
  EXPECT_EQ(shift_after[0].Left_X, shift_before[0].Left_X);
  for (const char* f : {"cpts.txt", "local_cpts.txt", "global_cpts.txt"})
    EXPECT_FALSE(VQ::Test::ReadFileText(dir.file(f)).empty()) << f;
}

}  // namespace
