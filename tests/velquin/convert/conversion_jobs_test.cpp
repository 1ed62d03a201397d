// The in-place conversions of a panorama project, run as jobs on the real pool over raw cache
// files: a 4000 x 2000 sphere to the 7638 x 1273 strip and back, the 4751 x 4751 planet and
// the orientation of planets of every depth, the edit list (replayed from deep copies), and
// the failures, each of which leaves the raw file byte for byte as it was. The previews are
// read back by ImageMagick's identify and unscrambled.
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "scubicsphere/raw_cache.h"
#include "scubicsphere/wx_image.h"
#include "support/child_process.h"
#include "support/event_recorder.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"
#include "support/stdout_capture.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "threadpool/progressevent.h"
#include "threadpool/threadpool.h"
#include "util/imagescramble.h"
#include "velquin/convert/cube_sphere_job.h"
#include "velquin/convert/little_planet_job.h"
#include "velquin/events/job_events.h"
#include "velquin/retouch/dehaze.h"
#include "velquin/verodedi/apply_vero_dedis.h"

namespace {

using VQ::Test::EventRecorder;
using VQ::Test::ReadFileText;
using VQ::Test::TempDir;
using VQ::Test::WaitFor;
// Writes a synthetic panorama as a raw file, runs a conversion job on it, and checks the
// completion event, the new raw file and the preview picture. CubeJob and PlanetJob fill the jobs
// with paths below the test's temporary folder; RunOnPool or RunHere executes them and returns the
// one completion event caught by the recorder. The raw file has no header, so its size and depth
// are passed along separately and its length is a check of its own. Smooth pictures serve to
// measure errors, and coloured quarters serve to tell directions.
typedef vigra::RGBValue<unsigned char> RGB8;
typedef vigra::RGBValue<unsigned short> RGB16;
typedef vigra::RGBValue<unsigned int> RGB32;
constexpr double kPi = 3.14159265358979323846;

// The largest channel value as a double, which holds even the 32-bit maximum 4294967295 exactly.
template <class Pixel>
double Top() {
  return static_cast<double>(std::numeric_limits<typename Pixel::value_type>::max());
}

// A smooth function of the viewing direction.
template <class Pixel>
vigra::CachedFileImage<Pixel> SmoothSphere(int w) {
  // A full sphere covers 360 by 180 degrees, hence twice as wide as high.
  const int h = w / 2;
  vigra::CachedFileImage<Pixel> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double lon = 2 * kPi * x / w, pol = kPi * y / h;
      // The three channels are the parts of the unit direction vector, scaled into 0.1 to 0.9 of
      // the range. They therefore stay clear of clipping and run on without a step across the left
      // and right edges.
      const double v[3] = {0.5 + 0.4 * std::sin(pol) * std::sin(lon), 0.5 + 0.4 * std::cos(pol),
                           0.5 + 0.4 * std::sin(pol) * std::cos(lon)};
      img.PixelRef(x, y) = Pixel(v[0] * Top<Pixel>(), v[1] * Top<Pixel>(), v[2] * Top<Pixel>());
    }
  return img;
}

// Columns coloured by the nearest quarter of longitude: column 0 red, F/4 green, F/2 blue,
// 3F/4 yellow.
template <class Pixel>
vigra::CachedFileImage<Pixel> QuarterSphere(int w) {
  const double t = Top<Pixel>();
  const Pixel colours[4] = {Pixel(t, 0, 0), Pixel(0, t, 0), Pixel(0, 0, t), Pixel(t, t, 0)};
  vigra::CachedFileImage<Pixel> img(w, w / 2);
  // Adding w / 2 rounds to the nearest quarter, and % 4 wraps the end back to red. For w = 1000, x
  // = 124 gives 996 / 1000 = 0 (red), x = 125 gives 1 (green), and x = 875 gives 4, which becomes
  // 0 again.
  for (int y = 0; y < w / 2; ++y)
    for (int x = 0; x < w; ++x) img.PixelRef(x, y) = colours[((x * 4 + w / 2) / w) % 4];
  return img;
}

// The name of a quarter colour, "?" for anything else.
template <class Pixel>
std::string ColourName(const Pixel& p) {
  // A channel counts as lit above 80 percent of the range, for 8 bits above 204, which leaves room
  // for small losses in resampling. Black, white and most mixtures at a border give no name.
  const double t = Top<Pixel>() * 0.8;
  const bool r = p[0] > t, g = p[1] > t, b = p[2] > t;
  if (r && !g && !b) return "red";
  if (!r && g && !b) return "green";
  if (!r && !g && b) return "blue";
  if (r && g && !b) return "yellow";
  return "?";
}

// The preview size of a W x H picture (at most 2^23 pixels, whole multiples kept).
wxSize PreviewSize(int w, int h) {
  const double p = double(w) * h;
  // 4000 x 2000 is 8000000 pixels and stays as it is; exactly 2^23 pixels would stay too.
  if (p < 8388609) return wxSize(w, h);
  const double s = std::sqrt(8388608.0 / p);
  const int ph = static_cast<int>(h * s + 0.5);
  // The width follows from the rounded height when the shape is a whole multiple. For 7638 x 1273
  // the scale is about 0.9288, so the height is 1182 and the width 6 x 1182 = 7092; the square
  // 4751 x 4751 becomes 2896 x 2896.
  return wxSize(w % h == 0 ? (w / h) * ph : static_cast<int>(w * s + 0.5), ph);
}

// "width height depth" of a picture file.
std::string Identify(const std::string& path) {
  // Looked up once and kept for all later calls.
  static const std::string program = VQ::Test::FindProgram("identify");
  if (program.empty()) {
    // A function that returns a value cannot use the fatal checks, so it records a failure and
    // returns a text that matches no expected size.
    ADD_FAILURE() << "ImageMagick's identify is not installed (tools/install-deps.sh)";
    return "";
  }
  const auto r = VQ::Test::RunChild({program, "-format", "%w %h %z", path}, {}, 30000);
  EXPECT_TRUE(r.exited && r.code == 0) << "identify: " << r.err;
  return r.out;
}

std::int64_t FileSize(const std::string& path) {
  return wxFileName::GetSize(path).GetValue();
}

// Provides the temporary folder, the event recorder and a running thread pool, together with
// helpers that fill and run jobs.
class ConversionJobs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Runs for each suite built on this fixture, so the test for an existing TIFF handler keeps
    // the handlers from being registered again.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_TIFF)) wxInitAllImageHandlers();
  }
  void SetUp() override { ASSERT_TRUE(VQ::ThreadPool::ThreadPool::Instance()->Start()); }
  // The pool goes before the members are destroyed, since its jobs hold a pointer to the recorder
  // and use files in the folder.
  void TearDown() override { VQ::ThreadPool::ThreadPool::DestroyInstance(); }

  std::string Raw() const { return dir.file("pano.raw"); }
  std::string PreviewPath() const { return dir.file("pano.tif"); }

  template <class Pixel>
  void WriteRaw(const vigra::CachedFileImage<Pixel>& img) {
    WriteRawImageFile(img, wxString::FromUTF8(Raw()));
  }

  // Leaves sphereHeight at 0 unless a test gives it; the job then works the height out from the
  // strip. The caller may still change fields, and passes the job on to RunOnPool or RunHere.
  velquin::CubeSphereJob* CubeJob(int bits, int w, int h, int sphereHeight = 0) {
    auto* job = new velquin::CubeSphereJob(&recorder);
    job->rawPath = wxString::FromUTF8(Raw());
    job->bits = bits;
    job->width = w;
    job->height = h;
    job->sphereHeight = sphereHeight;
    job->previewPath = wxString::FromUTF8(PreviewPath());
    return job;
  }

  velquin::LittlePlanetJob* PlanetJob(int bits, int w, int h, int nadir, bool plain = false) {
    auto* job = new velquin::LittlePlanetJob(&recorder, plain);
    job->SetRawCache({wxString::FromUTF8(Raw()), bits, w, h});
    job->nadir = nadir;
    job->previewPath = wxString::FromUTF8(PreviewPath());
    return job;
  }

  // Queues the job on the pool and returns its completion event.
  template <class Event>
  std::shared_ptr<Event> RunOnPool(VQ::ThreadPool::Job* job, wxEventType type) {
    // Events of an earlier run are dropped first, or the wait would end at once with the old
    // completion.
    recorder.Clear();
    // The pool has the job from here on, so the pointer must not be used again.
    VQ::ThreadPool::ThreadPool::Instance()->AddJob(job);
    EXPECT_TRUE(WaitFor([&] { return !recorder.OfType(type).empty(); }, 600000));
    const auto events = recorder.OfType(type);
    // Exactly one completion is accepted; none or a second one gives null, which the tests catch
    // with ASSERT_NE.
    if (events.size() != 1u) return nullptr;
    // The cast is not checked, so Event has to fit the event type passed in.
    return std::static_pointer_cast<Event>(events[0]);
  }

  // Runs the job on this thread.
  template <class Event>
  std::shared_ptr<Event> RunHere(VQ::ThreadPool::Job* job, wxEventType type) {
    recorder.Clear();
    // Takes ownership, so the job is deleted when this helper returns.
    std::unique_ptr<VQ::ThreadPool::Job> owned(job);
    VQ::Test::CaptureStdout([&] { owned->execute(); });
    EXPECT_TRUE(WaitFor([&] { return !recorder.OfType(type).empty(); }));
    const auto events = recorder.OfType(type);
    if (events.size() != 1u) return nullptr;
    return std::static_pointer_cast<Event>(events[0]);
  }

  // The tests look for a .converting file beside the raw file, which must be gone after success
  // and failure alike.
  void ExpectNoPendingFile() const {
    EXPECT_FALSE(wxFileExists(wxString::FromUTF8(Raw() + ".converting")));
  }

  TempDir dir;
  EventRecorder recorder;
};

TEST_F(ConversionJobs, SphereToStripAndBack) {
  {
    // The inner block releases the large source picture before the job starts.
    const auto sphere = SmoothSphere<RGB8>(4000);
    WriteRaw(sphere);
  }
  auto e = RunOnPool<vqConvSCOverEvent>(CubeJob(8, 4000, 2000), vqEVT_CONV_SC_OVER);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->result, 0) << e->message;
  EXPECT_EQ(e->message, "");
  // The strip is six square faces side by side: 6 x 1273 = 7638.
  EXPECT_EQ(e->width, 7638);
  EXPECT_EQ(e->height, 1273);
  // CubeJob does not set userValue, so the event carries -1; a later test sets 12 and gets 12
  // back.
  EXPECT_EQ(e->userValue, -1);
  EXPECT_EQ(e->previewPath, wxString::FromUTF8(PreviewPath()));
  EXPECT_EQ(FileSize(Raw()), 7638LL * 1273 * 3);
  ExpectNoPendingFile();
  const wxSize ps = PreviewSize(7638, 1273);
  EXPECT_EQ(Identify(PreviewPath()), std::to_string(ps.x) + " " + std::to_string(ps.y) + " 8");

  // The preview is the strip's, with its middle rows scrambled.
  vigra::CachedFileImage<RGB8> strip(7638, 1273), preview;
  // The image must already have the right size, because the raw file says nothing about it.
  ReadRawImageFile(wxString::FromUTF8(Raw()), strip);
  MakePreviewImage(strip, preview);
  wxImage want, got;
  CachedRGB8ToWxImage(preview, want);
  ASSERT_TRUE(got.LoadFile(wxString::FromUTF8(PreviewPath())));
  // The first comparison must fail and the one after unscrambling must succeed. Together they show
  // that the file really was scrambled and that the step can be undone without loss.
  EXPECT_NE(std::memcmp(got.GetData(), want.GetData(), size_t(ps.x) * ps.y * 3), 0);
  ASSERT_TRUE(VQ::Util::ScrambleImageRows(got, false));
  EXPECT_EQ(std::memcmp(got.GetData(), want.GetData(), size_t(ps.x) * ps.y * 3), 0);
  // Progress went to the handler, clamped.
  const auto progress = recorder.OfType(vqEVT_PROGRESS);
  EXPECT_FALSE(progress.empty());
  for (const auto& p : progress) {
    const int percent = static_cast<vqProgressEvent&>(*p).GetPercent();
    EXPECT_GE(percent, 1);
    EXPECT_LE(percent, 99);
  }

  // The sphere height is given because the strip alone does not lead back to it: by the formula in
  // the next test, 1273 gives trunc((1273 pi + 0.5) x 0.5) = 1999, not 2000.
  e = RunOnPool<vqConvSCOverEvent>(CubeJob(8, 7638, 1273, 2000), vqEVT_CONV_SC_OVER);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->result, 0) << e->message;
  EXPECT_EQ(e->width, 4000);
  EXPECT_EQ(e->height, 2000);
  EXPECT_EQ(FileSize(Raw()), 4000LL * 2000 * 3);
  EXPECT_EQ(Identify(PreviewPath()), "4000 2000 8");
  vigra::CachedFileImage<RGB8> back(4000, 2000);
  ReadRawImageFile(wxString::FromUTF8(Raw()), back);
  const auto original = SmoothSphere<RGB8>(4000);
  double error = 0;
  // Every seventh row and column is enough: 286 rows by 572 columns, the same counts as in the
  // divisor below, with three channels each.
  for (int y = 0; y < 2000; y += 7)
    for (int x = 0; x < 4000; x += 7)
      for (int c = 0; c < 3; ++c)
        error += std::abs(int(back.PixelRef(x, y)[c]) - int(original.PixelRef(x, y)[c]));
  EXPECT_LT(error / (3.0 * (2000 / 7 + 1) * (4000 / 7 + 1)), 2.0) << "mean error of the round trip";
}

TEST_F(ConversionJobs, AStripWithoutItsSphereHeightDerivesIt) {
  // 600 x 100: height trunc((100 pi + 0.5) x 0.5) = 157.
  vigra::CachedFileImage<RGB16> strip(600, 100, RGB16(1000, 2000, 3000));
  WriteRaw(strip);
  auto* job = CubeJob(16, 600, 100);
  job->userValue = 12;
  const auto e = RunHere<vqConvSCOverEvent>(job, vqEVT_CONV_SC_OVER);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->result, 0) << e->message;
  // The sphere is twice as wide as high, so 157 rows give 314 columns.
  EXPECT_EQ(e->width, 314);
  EXPECT_EQ(e->height, 157);
  EXPECT_EQ(e->userValue, 12);
  EXPECT_EQ(FileSize(Raw()), 314LL * 157 * 6);
  EXPECT_EQ(Identify(PreviewPath()), "314 157 8");
  // The preview maps the whole 16-bit range onto 0 ... 255 (not the picture's own range);
  // row 5 lies above the scrambled middle third.
  wxImage preview;
  ASSERT_TRUE(preview.LoadFile(wxString::FromUTF8(PreviewPath())));
  // Whole-number division drops the fraction: 1000 * 255 / 65535 is 3, and the next two give 7 and
  // 11. Stretching the picture's own range would give quite different values.
  EXPECT_EQ(preview.GetRed(100, 5), 1000 * 255 / 65535);
  EXPECT_EQ(preview.GetGreen(100, 5), 2000 * 255 / 65535);
  EXPECT_EQ(preview.GetBlue(100, 5), 3000 * 255 / 65535);
}

// One planet to convert, with the colours expected below, left of, above and right of its centre.
struct PlanetCase {
  const char* name;
  int bits, width, nadir;
  const char *below, *left, *above, *right;
};
// Turns the coloured quarters into a planet and reads four points around its centre, so a planet
// that is turned or mirrored shows a wrong colour.
class PlanetOrientation : public ConversionJobs, public ::testing::WithParamInterface<PlanetCase> {
 protected:
  template <class Pixel>
  void Check(const PlanetCase& c) {
    WriteRaw(QuarterSphere<Pixel>(c.width));
    const auto e = RunOnPool<vqConvSLOverEvent>(PlanetJob(c.bits, c.width, c.width / 2, c.nadir),
                                                vqEVT_CONV_SL_OVER);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->result, 0) << e->message;
    // w / (2 pi) is the radius of a sphere whose equator is w pixels long, and the picture reaches
    // tan(75 degrees) radii to each side. Width 4000 gives 4751 and width 1000 gives 1187, both
    // cut down to whole pixels.
    const int s = static_cast<int>(2 * std::tan(75 * kPi / 180) * c.width / (2 * kPi));
    EXPECT_EQ(e->width, s);
    EXPECT_EQ(e->height, s);
    // Three channels of the source depth per pixel: a 32-bit planet from width 1000 has 1187 x
    // 1187 x 12 = 16907628 bytes.
    EXPECT_EQ(FileSize(Raw()), std::int64_t(s) * s * sizeof(Pixel));
    ExpectNoPendingFile();
    const wxSize ps = PreviewSize(s, s);
    // The preview has 8 bits per channel whatever the depth of the raw file.
    EXPECT_EQ(Identify(PreviewPath()), std::to_string(ps.x) + " " + std::to_string(ps.y) + " 8");
    vigra::CachedFileImage<Pixel> planet(s, s);
    ReadRawImageFile(wxString::FromUTF8(Raw()), planet);
    // The points lie 0.3 of the side from the centre, well inside the half side of 0.5. For side
    // 4751 the centre is 2375 and the distance 1425.
    const int m = s / 2, d = static_cast<int>(0.3 * s);
    EXPECT_EQ(ColourName(planet.PixelRef(m, m + d)), c.below);
    EXPECT_EQ(ColourName(planet.PixelRef(m - d, m)), c.left);
    EXPECT_EQ(ColourName(planet.PixelRef(m, m - d)), c.above);
    EXPECT_EQ(ColourName(planet.PixelRef(m + d, m)), c.right);
  }
};
TEST_P(PlanetOrientation, ColumnsAroundTheCentre) {
  const PlanetCase& c = GetParam();
  if (c.bits == 8) Check<RGB8>(c);
  if (c.bits == 16) Check<RGB16>(c);
  if (c.bits == 32) Check<RGB32>(c);
}
// Column 0 red, F/4 green, F/2 blue, 3F/4 yellow; 32-bit planets are turned like the others.
const PlanetCase kPlanets[] = {
    {"Nadir8Bit4000", 8, 4000, 1, "red", "green", "blue", "yellow"},
    {"Zenith8Bit", 8, 1000, 0, "blue", "green", "red", "yellow"},
    {"Nadir16Bit", 16, 1000, 1, "red", "green", "blue", "yellow"},
    {"Nadir32Bit", 32, 1000, 1, "red", "green", "blue", "yellow"},
    {"Zenith32Bit", 32, 1000, 0, "blue", "green", "red", "yellow"},
};
INSTANTIATE_TEST_SUITE_P(All, PlanetOrientation, ::testing::ValuesIn(kPlanets),
                         [](const auto& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
// Failures: result -1, the message, and the raw file exactly as it was.

struct FailureCase {
  const char* name;
  bool planet;
  int bits, width, height;
  bool missingRaw, shortRaw;
  const char* message;  // "" = any text
};
class ConversionFailures : public ConversionJobs,
                           public ::testing::WithParamInterface<FailureCase> {};
TEST_P(ConversionFailures, LeaveTheRawFileAsItWas) {
  const FailureCase& c = GetParam();
  // The file matches 200 x 100, or lacks its last row; the other shapes fail before reading.
  if (!c.missingRaw && c.shortRaw) WriteRaw(vigra::CachedFileImage<RGB8>(200, 99, RGB8(5, 6, 7)));
  if (!c.missingRaw && !c.shortRaw) WriteRaw(SmoothSphere<RGB8>(200));
  const std::string before = c.missingRaw ? "" : ReadFileText(Raw());
  // Both branches need the common base type, hence the cast. For planets the height goes along
  // unchanged, and the nadir view is chosen.
  VQ::ThreadPool::Job* job = c.planet ? static_cast<VQ::ThreadPool::Job*>(PlanetJob(c.bits, c.width, c.height, 1))
                                      : CubeJob(c.bits, c.width, c.height);
  const wxEventType type = c.planet ? vqEVT_CONV_SL_OVER : vqEVT_CONV_SC_OVER;
  // The two completion events share this base class, which has all the fields checked here.
  const auto e = RunHere<vqConversionOverEvent>(job, type);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->result, -1);
  if (*c.message)
    EXPECT_EQ(e->message.utf8_string(), c.message);
  else
    EXPECT_FALSE(e->message.empty());
  EXPECT_EQ(e->width, 0);
  EXPECT_EQ(e->height, 0);
  if (c.missingRaw)
    EXPECT_FALSE(wxFileExists(wxString::FromUTF8(Raw())));
  else
    EXPECT_TRUE(ReadFileText(Raw()) == before) << "the raw file is byte for byte the old one";
  ExpectNoPendingFile();
}
// The rows also fix the order of the checks: the empty picture has no raw file either, yet reports
// its size and not the missing file. 3000 x 2000 has neither the 2:1 shape of a sphere nor the 6:1
// shape of a strip.
const FailureCase kFailures[] = {
    {"CubeNeitherSphereNorStrip", false, 8, 3000, 2000, false, false, "pano width/height error"},
    {"CubeEmpty", false, 8, 0, 0, true, false, "pano width/height error"},
    {"CubeBits24", false, 24, 200, 100, false, false, "bit error"},
    {"PlanetBits24", true, 24, 200, 100, false, false, "bit error"},
    {"CubeMissingRaw", false, 8, 200, 100, true, false, "open file error"},
    {"PlanetMissingRaw", true, 16, 200, 100, true, false, "open file error"},
    {"CubeShortRaw", false, 8, 200, 100, false, true, "read file error"},
};
INSTANTIATE_TEST_SUITE_P(All, ConversionFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ConversionJobs, ACancelLeavesTheRawFileAsItWas) {
  WriteRaw(SmoothSphere<RGB8>(4000));
  const std::string before = ReadFileText(Raw());
  // The first round must leave the file intact, so the second can use the same input and the same
  // saved copy.
  for (bool planet : {false, true}) {
    SCOPED_TRACE(planet ? "planet" : "strip");
    VQ::ThreadPool::Job* job = planet ? static_cast<VQ::ThreadPool::Job*>(PlanetJob(8, 4000, 2000, 1))
                                      : CubeJob(8, 4000, 2000);
    job->Cancel();  // the user pressed Cancel before the transform's first row
    const auto e = planet ? std::static_pointer_cast<vqConversionOverEvent>(
                                RunOnPool<vqConvSLOverEvent>(job, vqEVT_CONV_SL_OVER))
                          : std::static_pointer_cast<vqConversionOverEvent>(
                                RunOnPool<vqConvSCOverEvent>(job, vqEVT_CONV_SC_OVER));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->result, -1);
    EXPECT_EQ(e->message, "Operation has been cancelled.");
    EXPECT_EQ(e->width, 0);
    EXPECT_TRUE(ReadFileText(Raw()) == before);
    ExpectNoPendingFile();
  }
}

// The converted picture is written, then the preview fails: the old raw file stays.
TEST_F(ConversionJobs, AFailureAfterTheWriteLeavesTheRawFileAsItWas) {
  WriteRaw(SmoothSphere<RGB8>(4000));
  const std::string before = ReadFileText(Raw());
  // The parent folder does not exist, so saving the preview fails.
  const wxString nowhere = wxString::FromUTF8(dir.file("no such folder/pano.tif"));
  for (bool planet : {false, true}) {
    SCOPED_TRACE(planet ? "planet" : "strip");
    std::shared_ptr<vqConversionOverEvent> e;
    if (planet) {
      // The branches keep the concrete job type, because previewPath is set after the helper has
      // filled the job.
      auto* job = PlanetJob(8, 4000, 2000, 1);
      job->previewPath = nowhere;
      e = RunOnPool<vqConvSLOverEvent>(job, vqEVT_CONV_SL_OVER);
    } else {
      auto* job = CubeJob(8, 4000, 2000);
      job->previewPath = nowhere;
      e = RunOnPool<vqConvSCOverEvent>(job, vqEVT_CONV_SC_OVER);
    }
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->result, -1);
    EXPECT_FALSE(e->message.empty());
    EXPECT_EQ(e->width, 0);
    EXPECT_EQ(e->height, 0);
    EXPECT_TRUE(ReadFileText(Raw()) == before);
    ExpectNoPendingFile();
  }
}

// Without the GUI library's TIFF support the preview cannot be scrambled: a failure, not a
// preview the view would unscramble into noise.
TEST_F(ConversionJobs, APreviewThatCannotBeScrambledIsAFailure) {
  WriteRaw(SmoothSphere<RGB8>(200));
  const std::string before = ReadFileText(Raw());
  ASSERT_TRUE(wxImage::RemoveHandler("TIFF file"));
  const auto e = RunHere<vqConvSCOverEvent>(CubeJob(8, 200, 100), vqEVT_CONV_SC_OVER);
  // The handler list is shared by the whole process. It is restored before the checks, so that a
  // fatal one cannot leave later tests without TIFF support.
  wxImage::AddHandler(new wxTIFFHandler);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->result, -1);
  EXPECT_EQ(e->message, "no TIFF image support for the preview");
  EXPECT_TRUE(ReadFileText(Raw()) == before);
  ExpectNoPendingFile();
  // A plain preview needs no scrambling and succeeds.
  ASSERT_TRUE(wxImage::RemoveHandler("TIFF file"));
  auto* plain = CubeJob(8, 200, 100);
  // The failed run left the 200 x 100 sphere in place, so the same file can be converted again.
  plain->plainPreview = true;
  const auto ok = RunHere<vqConvSCOverEvent>(plain, vqEVT_CONV_SC_OVER);
  wxImage::AddHandler(new wxTIFFHandler);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->result, 0) << ok->message;
}

// ---------------------------------------------------------------------------------------------
// The edit list.

TEST_F(ConversionJobs, EditsAreReplayedFromCopiesTakenWhenTheJobIsFilled) {
  const auto sphere = SmoothSphere<RGB8>(1000);
  // Four bytes per pixel: the loops fill the first three with the picture's colours, and the
  // fourth stays at 255.
  std::vector<unsigned char> preview(1000 * 500 * 4, 255);
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 1000; ++x)
      for (int c = 0; c < 3; ++c) preview[(y * 1000 + x) * 4 + c] = sphere.PixelRef(x, y)[c];
  auto dehaze = std::make_unique<DehazeState>();
  DehazeState::Init(*dehaze);
  // Prepares the dehaze state from this picture, so the operation carries real data that has to be
  // copied.
  VQ::Test::CaptureStdout([&] { dehazer_zoom(preview.data(), 1000, 500, *dehaze, 80); });

  // By hand: the edits applied first, then a plain conversion.
  auto edited = sphere;
  // The order is part of the expected result: the job must replay the defogging before the
  // exposure.
  ApplyVeroDedis(edited, {MakeDefogOperation(80, dehaze.get()), MakeExposureOperation(1.3)});
  WriteRaw(edited);
  auto e = RunHere<vqConvSCOverEvent>(CubeJob(8, 1000, 500), vqEVT_CONV_SC_OVER);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->result, 0) << e->message;
  const std::string wanted = ReadFileText(Raw());

  // The job with the list; the panel's state is gone before the job runs.
  WriteRaw(sphere);
  auto* job = CubeJob(8, 1000, 500);
  job->SetEdits({MakeDefogOperation(80, dehaze.get()), MakeExposureOperation(1.3)});
  // Released after SetEdits and before the job is queued; a job that kept only a pointer would
  // read freed memory here.
  DehazeState::Release(*dehaze);
  dehaze.reset();
  e = RunOnPool<vqConvSCOverEvent>(job, vqEVT_CONV_SC_OVER);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->result, 0) << e->message;
  // Equal bytes show that replaying the list before converting gives the same pixels as editing
  // the picture first.
  EXPECT_TRUE(ReadFileText(Raw()) == wanted);
}

TEST_F(ConversionJobs, ThirtyTwoBitPanoramasLogTheEditsTheySkip) {
  WriteRaw(QuarterSphere<RGB32>(400));
  const std::string before = ReadFileText(Raw());
  VQ::Test::LogCapture log;
  auto* job = PlanetJob(32, 400, 200, 1);
  job->SetEdits({MakeExposureOperation(2.0), MakeSeamAdjustOperation(5, nullptr)});
  const auto e = RunHere<vqConvSLOverEvent>(job, vqEVT_CONV_SL_OVER);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->result, 0) << e->message;
  EXPECT_TRUE(log.Contains("1 edit(s) skipped", wxLOG_Warning)) << log.AllText();
  // The exposure was not applied: the quarter colours keep their channels at 0 or the top.
  vigra::CachedFileImage<RGB32> planet(e->width, e->height);
  ReadRawImageFile(wxString::FromUTF8(Raw()), planet);
  // Width 400 gives side 475, so the point read lies 118 pixels below the centre at 237, where a
  // nadir view shows column 0.
  const int m = e->width / 2, d = e->width / 4;
  EXPECT_EQ(ColourName(planet.PixelRef(m, m + d)), "red");
}

}  // namespace
