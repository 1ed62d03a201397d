// The image-row scrambler: its DES variant against a plain bit-by-bit reading of the rules,
// the run and row selection, and exact round trips.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <array>
#include <cstring>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "util/des.h"
#include "util/imagescramble.h"
#include "util/keys.h"

namespace {

namespace D = VQ::Util::DesDetail;
using Bits = std::vector<int>;

// Slow reference: blocks as arrays of bits. `standard` selects FIPS 46 itself (bytes most
// significant bit first, S-box results highest bit first), which the known-answer vector
// checks, so the same code with standard == false is a trustworthy reading of the variant.
struct Reference {
  bool standard;
  // Sixteen round keys of 48 entries, each entry 0 or 1, in enciphering order; Block walks them
  // backwards to decipher.
  std::array<Bits, 16> keys;

  // Entries 0 to 27 of cd hold c and 28 to 55 hold d, highest bit first, so bits above bit 27 of
  // either half are ignored.
  static Reference FromHalves(std::uint32_t c, std::uint32_t d, bool standard) {
    Reference r{standard, {}};
    Bits cd(56);
    for (int i = 0; i < 28; ++i) {
      cd[i] = (c >> (27 - i)) & 1;
      cd[28 + i] = (d >> (27 - i)) & 1;
    }
    for (int round = 0; round < 16; ++round) {
      // The halves rotate left separately, one place a step: c0 wraps to entry 27 and d0 to entry
      // 55. The rotations add up, since cd is not reset between rounds.
      for (int n = 0; n < D::kRotations[round]; ++n) {
        const int c0 = cd[0];
        const int d0 = cd[28];
        for (int i = 0; i < 27; ++i) {
          cd[i] = cd[i + 1];
          cd[28 + i] = cd[29 + i];
        }
        cd[27] = c0;
        cd[55] = d0;
      }
      r.keys[round].resize(48);
      // The tables number bits from 1, hence the - 1 wherever one is used as an index.
      for (int j = 0; j < 48; ++j) r.keys[round][j] = cd[D::kPc2[j] - 1];
    }
    return r;
  }

  static Reference FromDesKey(const unsigned char key[8]) {
    std::uint32_t c = 0;
    std::uint32_t d = 0;
    // The first bit picked for a half ends up as its bit 27, which is the one FromHalves reads
    // first. A table entry of 57 gives p = 56, the top bit of key[7].
    for (int i = 0; i < 56; ++i) {
      const int p = D::kPc1[i] - 1;
      const int bit = (key[p / 8] >> (7 - p % 8)) & 1;
      if (i < 28) {
        c = (c << 1) | bit;
      } else {
        d = (d << 1) | bit;
      }
    }
    return FromHalves(c, d, true);
  }

  // For a byte 0x01 the set bit is k = 7 in the standard order and k = 0 in the variant.
  int BitOf(const unsigned char* bytes, int k) const {
    return standard ? (bytes[k / 8] >> (7 - k % 8)) & 1 : (bytes[k / 8] >> (k % 8)) & 1;
  }

  // The input is copied into x before out is cleared, so both may be the same buffer.
  void Block(const unsigned char in[8], unsigned char out[8], bool forward) const {
    Bits x(64);
    for (int k = 0; k < 64; ++k) x[k] = BitOf(in, D::kIp[k] - 1);
    Bits l(x.begin(), x.begin() + 32);
    Bits r(x.begin() + 32, x.end());
    for (int round = 0; round < 16; ++round) {
      // Deciphering runs the same network with the round keys in reverse order; no inverse of the
      // S-boxes is needed.
      const Bits& key = keys[forward ? round : 15 - round];
      Bits e(48);
      for (int j = 0; j < 48; ++j) e[j] = r[D::kE[j] - 1] ^ key[j];
      Bits s(32);
      for (int box = 0; box < 8; ++box) {
        const int* six = &e[6 * box];
        // The outer two of the six bits choose the row and the inner four the column: 1 0 1 1 0 1
        // gives row 1*2 + 1 = 3 and column 4 + 2 = 6.
        const int row = six[0] * 2 + six[5];
        const int col = six[1] * 8 + six[2] * 4 + six[3] * 2 + six[4];
        const int v = D::kSbox[box][row][col];
        for (int t = 0; t < 4; ++t) {
          // An S-box value of 1 becomes 0,0,0,1 in the standard order and 1,0,0,0 in the variant.
          s[4 * box + t] = standard ? (v >> (3 - t)) & 1 : (v >> t) & 1;
        }
      }
      Bits next(32);
      for (int j = 0; j < 32; ++j) next[j] = l[j] ^ s[D::kP[j] - 1];
      l = r;
      r = next;
    }
    // The halves are joined with r first, which undoes the swap of the last round. Without that,
    // the reversed keys would not bring the input back.
    Bits pre(r);
    pre.insert(pre.end(), l.begin(), l.end());
    Bits y(64);
    // Using kIp as the destination index inverts the permutation that was applied above with kIp
    // as the source index, so no second table is needed.
    for (int k = 0; k < 64; ++k) y[D::kIp[k] - 1] = pre[k];
    // The bits are OR-ed in below, so bytes left over from the caller would otherwise show
    // through.
    std::memset(out, 0, 8);
    for (int k = 0; k < 64; ++k) {
      if (y[k]) out[k / 8] |= standard ? (0x80 >> (k % 8)) : (1 << (k % 8));
    }
  }
};

// Reference takes its tables from DesDetail instead of holding its own, so a wrong entry could go
// unnoticed when two users of the same tables are compared. A fixed outside vector does not have
// that blind spot.
TEST(ScrambleReference, IsStandardDesWhenAskedTo) {
  const unsigned char key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
  const unsigned char plain[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  const unsigned char want[8] = {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05};
  unsigned char got[8];
  Reference::FromDesKey(key).Block(plain, got, true);
  EXPECT_EQ(std::memcmp(got, want, 8), 0);
}

TEST(ScrambleBlock, MatchesTheBitwiseReadingOfTheVariant) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 40; ++trial) {
    VQ::Util::ScrambleKey key;
    // Trial 0 keeps the default key; the later ones draw 28-bit halves. The fixed seed makes a
    // failing trial number repeatable.
    if (trial > 0) {
      key.c = rng() & 0x0FFFFFFF;
      key.d = rng() & 0x0FFFFFFF;
    }
    VQ::Util::ScrambleRoundKeys keys;
    VQ::Util::ScrambleKeySchedule(key, keys);
    const Reference ref = Reference::FromHalves(key.c, key.d, false);
    unsigned char in[8];
    for (auto& b : in) b = static_cast<unsigned char>(rng());
    for (int mode : {VQ::Util::kScramble, VQ::Util::kUnscramble}) {
      unsigned char fast[8];
      unsigned char slow[8];
      VQ::Util::ScrambleBlock(in, fast, keys, mode);
      ref.Block(in, slow, mode == VQ::Util::kScramble);
      ASSERT_EQ(std::memcmp(fast, slow, 8), 0) << "trial " << trial << " mode " << mode;
      unsigned char back[8];
      // 1 - mode names the opposite direction, which relies on the two mode constants being 0 and
      // 1.
      VQ::Util::ScrambleBlock(fast, back, keys, 1 - mode);
      ASSERT_EQ(std::memcmp(back, in, 8), 0);
    }
  }
}

TEST(ScrambleBlock, DiffersFromStandardDes) {
  // With the same round keys, the bit order and S-box output order must make a difference.
  VQ::Util::ScrambleRoundKeys keys;
  VQ::Util::ScrambleKeySchedule(VQ::Util::ScrambleKey(), keys);
  VQ::Util::DesContext des;
  for (int i = 0; i < 16; ++i) des.roundKeys[i] = keys.keys[i];
  unsigned char a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  unsigned char b[8];
  VQ::Util::ScrambleBlock(a, b, keys, VQ::Util::kScramble);
  // DesBlock gets one buffer and its result is read from there, so it has to come after
  // ScrambleBlock, which still needs the plain bytes in a.
  VQ::Util::DesBlock(des, a);
  EXPECT_NE(std::memcmp(a, b, 8), 0);
}

struct ClassCase {
  const char* name;
  std::uint64_t pixels;
  int sizeClass;
};
// googletest finds this by its name and shows the case's name in messages instead of the raw bytes
// of the struct.
void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }
// The limits tested are 524288 pixels times 1, 4 and 49 (49 * 524288 = 25690112), with one pixel
// less beside each. The ull suffix on Huge matters: 2400000000 does not fit a 32-bit int.
const ClassCase kClasses[] = {
    {"Zero", 0, 1},           {"JustBelow512k", 524287, 1},    {"Exactly512k", 524288, 2},
    {"Below4x", 2097151, 2},  {"At4x", 2097152, 3},            {"Below49x", 25690111, 7},
    {"At49x", 25690112, 8},   {"Huge", 60000ull * 40000ull, 8},
};
class ScrambleClass : public ::testing::TestWithParam<ClassCase> {};
TEST_P(ScrambleClass, FollowsTheBoundaries) {
  EXPECT_EQ(VQ::Util::ScrambleSizeClass(GetParam().pixels), GetParam().sizeClass);
}
INSTANTIATE_TEST_SUITE_P(All, ScrambleClass, ::testing::ValuesIn(kClasses),
                         [](const auto& i) { return std::string(i.param.name); });

VQ::Util::ScrambleRoundKeys DefaultKeys() {
  VQ::Util::ScrambleRoundKeys keys;
  VQ::Util::ScrambleKeySchedule(VQ::Util::ScrambleKey(), keys);
  return keys;
}

std::vector<unsigned char> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<unsigned char> v(n);
  for (auto& b : v) b = static_cast<unsigned char>(rng());
  return v;
}

// What a channel run must produce, read straight from the rules.
std::vector<unsigned char> ExpectedRun(const std::vector<unsigned char>& in, int sizeClass,
                                       int mode) {
  const auto keys = DefaultKeys();
  // Classes 1 and 2 give f = 1, 3 and 4 give 2, 5 and 6 give 3, 7 and 8 give 4.
  const int f = (sizeClass + 1) / 2;
  std::vector<unsigned char> out(in);
  const int n = static_cast<int>(in.size());
  for (int i = 0; i < n;) {
    // A stretch of 32f bytes starts at each multiple of 32f^2 and is taken only if it fits whole.
    // With n = 1000 and f = 1 the last start is 960, since 992 + 32 exceeds 1000; with f = 2 the
    // starts are 0, 128 and so on up to 896.
    if (i % (32 * f * f) == 0 && i + 32 * f <= n) {
      // Blocks are enciphered one by one without chaining, and 32f is a multiple of 8, so no
      // partial block arises.
      for (int b = 0; b < 32 * f; b += 8) {
        VQ::Util::ScrambleBlock(&in[i + b], &out[i + b], keys, mode);
      }
      i += 32 * f;
    } else {
      ++i;
    }
  }
  return out;
}

TEST(ScrambleChannelRun, EnciphersLeadingStretchesAndLeavesTheTail) {
  const auto keys = DefaultKeys();
  const auto in = RandomBytes(1000, 1);
  std::vector<unsigned char> out(1000);
  ASSERT_EQ(VQ::Util::ScrambleChannelRun(in.data(), 1000, out.data(), 1000, keys,
                                         VQ::Util::kScramble, 1),
            1000);
  EXPECT_EQ(out, ExpectedRun(in, 1, VQ::Util::kScramble));
  EXPECT_TRUE(std::equal(in.begin() + 992, in.end(), out.begin() + 992)) << "the last 8 stay";
  EXPECT_NE(0, std::memcmp(in.data(), out.data(), 32));

  // Class 3: f = 2, the first 64 bytes of every 128.
  ASSERT_EQ(VQ::Util::ScrambleChannelRun(in.data(), 1000, out.data(), 1000, keys,
                                         VQ::Util::kScramble, 3),
            1000);
  EXPECT_EQ(out, ExpectedRun(in, 3, VQ::Util::kScramble));
  EXPECT_TRUE(std::equal(in.begin() + 64, in.begin() + 128, out.begin() + 64));
  EXPECT_NE(0, std::memcmp(in.data() + 128, out.data() + 128, 64));
}

TEST(ScrambleChannelRun, RefusesBadArguments) {
  const auto keys = DefaultKeys();
  std::vector<unsigned char> in(64, 7);
  std::vector<unsigned char> out(64);
  EXPECT_EQ(VQ::Util::ScrambleChannelRun(in.data(), 64, out.data(), 63, keys, 1, 1), -1)
      << "an output shorter than the run would overflow";
  // The two lengths must be equal: an output longer than the input is refused as well.
  EXPECT_EQ(VQ::Util::ScrambleChannelRun(in.data(), 63, out.data(), 64, keys, 1, 1), -1);
  // Size classes run from 1 to 8, so 0 and 9 are the nearest values outside.
  EXPECT_EQ(VQ::Util::ScrambleChannelRun(in.data(), 64, out.data(), 64, keys, 1, 0), -1);
  EXPECT_EQ(VQ::Util::ScrambleChannelRun(in.data(), 64, out.data(), 64, keys, 1, 9), -1);
  EXPECT_EQ(VQ::Util::ScrambleChannelRun(in.data(), -1, out.data(), -1, keys, 1, 1), -1);
  EXPECT_EQ(VQ::Util::ScrambleStridedRun(in.data(), 8, 0, keys, 1, 1), -1);
  EXPECT_EQ(VQ::Util::ScrambleStridedRun(in.data(), -2, 1, keys, 1, 1), -1);
  // An empty run is no error: it reports 0 samples, while a stride of 0 or a negative count gives
  // -1.
  EXPECT_EQ(VQ::Util::ScrambleStridedRun(in.data(), 0, 3, keys, 1, 1), 0);
}

TEST(ScrambleStridedRun, TouchesOnlyItsSamples) {
  const auto keys = DefaultKeys();
  auto data = RandomBytes(3 * 100, 2);
  const auto orig = data;
  // Starting at data + 1 with stride 3 addresses the second channel of interleaved RGB. The return
  // value counts samples, not the bytes spanned.
  ASSERT_EQ(VQ::Util::ScrambleStridedRun(data.data() + 1, 100, 3, keys, 1, 1), 100);
  std::vector<unsigned char> channel;
  for (int i = 0; i < 100; ++i) channel.push_back(orig[1 + 3 * i]);
  const auto want = ExpectedRun(channel, 1, 1);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(data[3 * i], orig[3 * i]);
    EXPECT_EQ(data[3 * i + 1], want[i]);
    EXPECT_EQ(data[3 * i + 2], orig[3 * i + 2]);
  }
}

// ---- whole images ----

wxImage RandomImage(int w, int h, bool alpha, unsigned seed) {
  wxImage img(w, h, false);
  const auto rgb = RandomBytes(static_cast<size_t>(w) * h * 3, seed);
  std::memcpy(img.GetData(), rgb.data(), rgb.size());
  if (alpha) {
    // Without this call the image has no alpha buffer and GetAlpha below would return null.
    img.SetAlpha();
    const auto a = RandomBytes(static_cast<size_t>(w) * h, seed + 1);
    std::memcpy(img.GetAlpha(), a.data(), a.size());
  }
  return img;
}

// The scrambled image read straight from the rules: the middle third, the first 16f rows of
// every 16f^2, each channel as a run.
wxImage ExpectedImage(const wxImage& src, int mode) {
  // Assigning a wxImage shares its pixels, so writing through out would change src as well; Copy
  // gives it its own.
  wxImage out = src.Copy();
  const int w = src.GetWidth();
  const int h = src.GetHeight();
  const int e = VQ::Util::ScrambleSizeClass(static_cast<std::uint64_t>(w) * h);
  const int f = (e + 1) / 2;
  const int c = h / 3;
  // For h = 500, c = 166 and d = 332, so rows 166 to 331 qualify. Below three rows c is 0 and the
  // whole height counts as the middle.
  const int d = c ? 2 * c : h;
  for (int j = 0; j < h; ++j) {
    // Groups are counted from row 0, not from row c. At 2048x1024, f = 2 and c = 341: row 341 is
    // 21 rows into its group of 64, so it and the rows up to 351 are taken before the first gap.
    if (!(j % (16 * f * f) < 16 * f && j + 16 * f <= h && c <= j && j < d)) continue;
    for (int ch = 0; ch < 4; ++ch) {
      if (ch == 3 && !src.HasAlpha()) break;
      std::vector<unsigned char> run(w);
      for (int x = 0; x < w; ++x) {
        run[x] = ch < 3 ? src.GetData()[(static_cast<size_t>(j) * w + x) * 3 + ch]
                        : src.GetAlpha()[static_cast<size_t>(j) * w + x];
      }
      run = ExpectedRun(run, e, mode);
      for (int x = 0; x < w; ++x) {
        if (ch < 3) {
          out.GetData()[(static_cast<size_t>(j) * w + x) * 3 + ch] = run[x];
        } else {
          out.GetAlpha()[static_cast<size_t>(j) * w + x] = run[x];
        }
      }
    }
  }
  return out;
}

bool SameImage(const wxImage& a, const wxImage& b) {
  const size_t n = static_cast<size_t>(a.GetWidth()) * a.GetHeight();
  // Equal sizes have to be established before memcmp, or it could read past the smaller buffer.
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
  if (std::memcmp(a.GetData(), b.GetData(), n * 3) != 0) return false;
  if (a.HasAlpha() != b.HasAlpha()) return false;
  return !a.HasAlpha() || std::memcmp(a.GetAlpha(), b.GetAlpha(), n) == 0;
}

struct ImageCase {
  const char* name;
  int w;
  int h;
  bool alpha;
  bool changes;
};
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }
// 1023x512 is 523776 pixels, class 1, and 1024x512 is exactly 524288, class 2. The last three must
// stay unchanged: with 20 rows a group can start no later than row 4 while the middle third begins
// at row 6, 15 rows are fewer than 16, and 31 samples are fewer than 32.
const ImageCase kImages[] = {
    {"Rgb1000x500", 1000, 500, false, true},
    {"Rgba1000x500", 1000, 500, true, true},
    {"BelowClassBoundary1023x512", 1023, 512, true, true},
    {"AtClassBoundary1024x512", 1024, 512, false, true},
    {"ClassThree2048x1024", 2048, 1024, true, true},
    {"Tall600x1200", 600, 1200, true, true},
    {"MiddleThirdTooShort40x20", 40, 20, false, false},
    {"Under16Rows500x15", 500, 15, true, false},
    {"NarrowerThanAStretch31x300", 31, 300, true, false},
};

class ScrambleImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ScrambleImage, MatchesTheRulesAndRoundTrips) {
  const ImageCase& c = GetParam();
  const wxImage orig = RandomImage(c.w, c.h, c.alpha, 3);
  wxImage img = orig.Copy();
  ASSERT_TRUE(VQ::Util::ScrambleImageRows(img, true));
  EXPECT_TRUE(SameImage(img, ExpectedImage(orig, VQ::Util::kScramble)));
  // Without this check a scrambler and an expectation that both did nothing would pass the
  // comparison above.
  EXPECT_EQ(!SameImage(img, orig), c.changes);
  ASSERT_TRUE(VQ::Util::ScrambleImageRows(img, false));
  EXPECT_TRUE(SameImage(img, orig)) << "unscrambling restores every byte";
}

INSTANTIATE_TEST_SUITE_P(All, ScrambleImage, ::testing::ValuesIn(kImages),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ScrambleImage, OnlyTheMiddleRowsAndLeadingSamplesChange) {
  const wxImage orig = RandomImage(1000, 500, true, 4);
  wxImage img = orig.Copy();
  ASSERT_TRUE(VQ::Util::ScrambleImageRows(img, true));
  int firstChanged = -1;
  int lastChanged = -1;
  for (int j = 0; j < 500; ++j) {
    const unsigned char* a = orig.GetData() + static_cast<size_t>(j) * 3000;
    const unsigned char* b = img.GetData() + static_cast<size_t>(j) * 3000;
    const unsigned char* aa = orig.GetAlpha() + static_cast<size_t>(j) * 1000;
    const unsigned char* ba = img.GetAlpha() + static_cast<size_t>(j) * 1000;
    const bool rowChanged = std::memcmp(a, b, 3000) != 0 || std::memcmp(aa, ba, 1000) != 0;
    if (rowChanged) {
      if (firstChanged < 0) firstChanged = j;
      lastChanged = j;
      // 1000 samples hold 31 stretches of 32, so samples 992 to 999 stay: 24 bytes of RGB and 8 of
      // alpha.
      EXPECT_EQ(std::memcmp(a + 3 * 992, b + 3 * 992, 24), 0) << "row " << j;
      EXPECT_EQ(std::memcmp(aa + 992, ba + 992, 8), 0) << "row " << j;
    }
  }
  // 500000 pixels are class 1, so f = 1 leaves no gaps between groups and the whole range from 500
  // / 3 = 166 to 2 * 166 - 1 = 331 changes.
  EXPECT_EQ(firstChanged, 166);
  EXPECT_EQ(lastChanged, 331);
}

TEST(ScrambleImage, OtherKeyDiffersAndInvalidImageFails) {
  const wxImage orig = RandomImage(200, 100, false, 5);
  wxImage a = orig.Copy();
  wxImage b = orig.Copy();
  VQ::Util::ScrambleKey other;
  // Flipping a bit yields a different key whatever the default is; assigning a fixed value might
  // happen to equal it.
  other.c ^= 0x1;
  ASSERT_TRUE(VQ::Util::ScrambleImageRows(a, true));
  ASSERT_TRUE(VQ::Util::ScrambleImageRows(b, true, other));
  EXPECT_FALSE(SameImage(a, b));
  wxImage invalid;
  EXPECT_FALSE(VQ::Util::ScrambleImageRows(invalid, true));
}

}  // namespace
