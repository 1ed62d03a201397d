// The video engines' records: the sphere crop record's derived fields, and the frame's event
// slots.
#include "render/video/video_records.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using zedadudazev::PanoRender::SphereCropRecord;

// One row of the table: firstW x firstH is the size the square is checked against, and the fields
// from d on are expected in the record even where ok is false.
struct SphereCase {
  const char* name;
  int srcW, srcH;
  float cx, cy, r;
  int firstW, firstH;
  bool ok;
  int d, offsetX, offsetY, left, right, top, bottom;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const SphereCase& c, std::ostream* os) { *os << c.name; }

// Where the frame edge cuts the circle's square, the valid area stops two pixels inside it.
const SphereCase kSpheres[] = {
    {"CircleInsideTheFrame", 1920, 1080, 960, 540, 540, 1080, 1080, true, 1080, 420, 0, 0, 1079,
     0, 1079},
    {"CutAtTopAndBottom", 1920, 1080, 960, 540, 600, 1200, 1200, true, 1200, 360, -60, 0, 1199,
     62, 1138},
    {"CutAtTheLeftEdge", 1000, 1000, 450, 500, 480.7f, 960, 960, true, 960, -30, 19, 32, 959, 0,
     959},
    {"FirstCameraOfAnotherSize", 1920, 1080, 960, 540, 540, 1080, 1000, false, 1080, 420, 0, 0,
     1079, 0, 1079},
};

class SphereRecord : public ::testing::TestWithParam<SphereCase> {};

TEST_P(SphereRecord, DerivesSquareOffsetsAndLimits) {
  const SphereCase& c = GetParam();
  SphereCropRecord s;
  s.srcWidth = c.srcW;
  s.srcHeight = c.srcH;
  s.centerX = c.cx;
  s.centerY = c.cy;
  s.radius = c.r;
  EXPECT_EQ(VQ::Video::FillSphereCropRecord(s, c.firstW, c.firstH), c.ok);
  // In CutAtTopAndBottom the square starts at row 540 - 600 = -60, so frame row 0 lies at row 60
  // of the square and the top limit is 62; the frame ends at 1080 + 60 = 1140, which gives 1138.
  EXPECT_EQ(s.dstWidth, c.d);
  EXPECT_EQ(s.dstHeight, c.d);
  EXPECT_EQ(s.offsetX, c.offsetX);
  EXPECT_EQ(s.offsetY, c.offsetY);
  EXPECT_EQ(s.leftLimit, c.left);
  EXPECT_EQ(s.rightLimit, c.right);
  EXPECT_EQ(s.topLimit, c.top);
  EXPECT_EQ(s.bottomLimit, c.bottom);
}

// The case name becomes the test's suffix, so names must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(All, SphereRecord, ::testing::ValuesIn(kSpheres),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SphereRecord, SphereModeNeedsARadiusAndACircularFisheye) {
  // The radius 0 check below relies on a default-constructed record starting with that radius.
  SphereCropRecord s;
  EXPECT_FALSE(VQ::Video::UsesSphereMode(nullptr, 0, true));
  EXPECT_FALSE(VQ::Video::UsesSphereMode(&s, 0, true)) << "radius 0";
  s.radius = 10;
  EXPECT_TRUE(VQ::Video::UsesSphereMode(&s, 0, false));
  EXPECT_FALSE(VQ::Video::UsesSphereMode(&s, 1, false)) << "multi-band: circular fisheye only";
  EXPECT_TRUE(VQ::Video::UsesSphereMode(&s, 1, true)) << "feather: drum fisheye too";
  EXPECT_FALSE(VQ::Video::UsesSphereMode(&s, 3, true));
}

TEST(FrameEvents, SlotsWaitListsAndRelease) {
  zedadudazev::PanoRender::FrameEventRecord events;
  EXPECT_EQ(events.Count(), 0);
  // May stay uninitialised: the wait list reports 0 entries, and nothing is read from it.
  cl_event list[zedadudazev::PanoRender::FrameEventRecord::kSlots];
  EXPECT_EQ(events.WaitList({1, 3, 5}, list), 0u) << "empty slots are left out";
  VQ::Ocl::ClEvent previous;
  EXPECT_EQ(events.Produce(0, previous), nullptr) << "slot 0 holds no event";
  EXPECT_EQ(events.Produce(10, previous), nullptr);
  // Produce only hands out the place for an event; no enqueue fills it here, so Get still returns
  // null.
  EXPECT_NE(events.Produce(3, previous), nullptr);
  EXPECT_EQ(events.Get(3), nullptr) << "nothing signalled yet";
}

}  // namespace
