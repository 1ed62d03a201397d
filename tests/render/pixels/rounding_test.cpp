// The conversions of real values to samples and accumulators: halves away from zero, the
// limits saturating, and the ends of each range rounding to themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <vigra/sized_int.hxx>

#include "render/pixels/rounding.h"
#include "render/pyramid/pyramid_taps.h"

namespace {

using VQ::Render::detail::RoundToAccum;
using VQ::Render::detail::RoundToSample;
using VQ::Render::detail::TapQuotient;
using VQ::Render::detail::TapQuotientToAccum;
using VQ::Render::detail::TapQuotientToSample;

// Each input goes through both sample widths, so one row shows where the 8-bit result saturates
// while the 16-bit one still follows the value. Negative input gives 0, never a wrapped sample.
TEST(Rounding, ToSampleClampsAndRoundsHalfUp) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double v;
    int want8, want16;
  };
  // 255.7 rounds to 256, which 16 bits keep and 8 bits clamp to 255. 65534.5 is a half that lands
  // exactly on the 16-bit limit, and NaN must come out as 0.
  const Case cases[] = {
      {-1e9, 0, 0},     {-0.6, 0, 0},         {-0.0, 0, 0},          {0.0, 0, 0},
      {0.49, 0, 0},     {0.5, 1, 1},          {2.5, 3, 3},           {254.49, 254, 254},
      {254.5, 255, 255}, {255.0, 255, 255},   {255.7, 255, 256},     {65534.5, 255, 65535},
      {65535.4, 255, 65535}, {1e9, 255, 65535}, {nan, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(RoundToSample<vigra::UInt8>(c.v), c.want8);
    EXPECT_EQ(RoundToSample<vigra::UInt16>(c.v), c.want16);
  }
}

TEST(Rounding, ToAccumRoundsHalvesAwayFromZeroAndSaturates) {
  struct Case {
    double v;
    // Wider than either accumulator, so the comparison is by plain value at both 32-bit limits.
    long long want16, want32;
  };
  // -32767.5 reaches the 16-bit minimum by rounding alone, while -32768.6 rounds to -32769, which
  // only the 32-bit accumulator can hold.
  const Case cases[] = {
      {0.0, 0, 0},
      {-0.0, 0, 0},
      {0.49, 0, 0},
      {-0.49, 0, 0},
      {0.5, 1, 1},
      {-0.5, -1, -1},
      {2.5, 3, 3},
      {-2.5, -3, -3},
      {-7.2, -7, -7},
      {32766.5, 32767, 32767},
      {32767.4, 32767, 32767},
      {32767.6, 32767, 32768},
      {-32767.5, -32768, -32768},
      {-32768.4, -32768, -32768},
      {-32768.6, -32768, -32769},
      {1e12, 32767, 2147483647},
      {-1e12, -32768, -2147483647LL - 1},
      {2147483646.6, 32767, 2147483647},
      {-2147483647.5, -32768, -2147483647LL - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(RoundToAccum<vigra::Int16>(c.v), c.want16);
    EXPECT_EQ(RoundToAccum<vigra::Int32>(c.v), c.want32);
  }
}

// The expansions round their tap sums in integers where the weight is 64: the same values as
// rounding the quotient, on both sides of zero and of every limit.
TEST(Rounding, TapQuotientsInIntegersEqualTheRoundedQuotient) {
  // With weight 64 a half is 32: 31 gives 0, 32 gives 1, 95 gives 1 and 96 gives 2, mirrored below
  // zero.
  std::vector<long long> sums = {0, 1, -1, 31, 32, 33, -31, -32, -33, 95, 96, -96, -97};
  // The odd step shares no factor with 64, so the sums pass through every remainder of that
  // division.
  for (long long s = -3'000'000; s <= 3'000'000; s += 997) sums.push_back(s);
  for (long long limit : {32767LL, 32768LL, 65535LL, 2147483647LL, 2147483648LL})
    for (long long d = -40; d <= 40; ++d) {
      // Offsets up to 40 cross the half at 32 on either side: 32767 * 64 + 32 is 32767.5, which
      // rounds to 32768 and saturates in 16 bits.
      sums.push_back(limit * 64 + d);
      sums.push_back(-limit * 64 + d);
    }
  for (long long weight : {64LL, 48LL, 36LL, 8LL, 0LL})
    for (long long sum : sums) {
      SCOPED_TRACE(std::to_string(sum) + " / " + std::to_string(weight));
      // A zero weight has no quotient, so the division is skipped and each conversion is expected
      // to return 0.
      const double q = weight ? TapQuotient(sum, weight) : 0.0;
      ASSERT_EQ(TapQuotientToAccum<vigra::Int16>(sum, weight),
                weight ? RoundToAccum<vigra::Int16>(q) : 0);
      ASSERT_EQ(TapQuotientToAccum<vigra::Int32>(sum, weight),
                weight ? RoundToAccum<vigra::Int32>(q) : 0);
      if (sum < 0) continue;  // a sample's taps are not negative
      ASSERT_EQ(TapQuotientToSample<vigra::UInt8>(sum, weight),
                weight ? RoundToSample<vigra::UInt8>(q) : 0);
      ASSERT_EQ(TapQuotientToSample<vigra::UInt16>(sum, weight),
                weight ? RoundToSample<vigra::UInt16>(q) : 0);
    }
}

}  // namespace
