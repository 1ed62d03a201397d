// The scrambled forms of the viewer configuration, read back the way the viewers read them.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "publishdatamodel/config_scramble_tables.h"
#include "publishdatamodel/config_scrambler.h"
#include "support/config_descrambler.h"
#include "support/python.h"
#include "support/temp_dir.h"

namespace {

using VQ::Test::ReadFileText;
using VQ::Test::TempDir;
using VQ::Test::WriteFileText;
using Bytes = std::vector<unsigned char>;

// The output starts as 0xEE, so a byte the call leaves unwritten shows up as that value and not as
// a plausible zero.
Bytes Scramble(const Bytes& in) {
  Bytes out(in.size(), 0xEE);
  MyCryptoop().ScrambleConfigBlocks(in.data(), out.data(), static_cast<std::int32_t>(in.size()));
  return out;
}

std::string Hex(const Bytes& b) {
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (unsigned char c : b) {
    s += kHex[c >> 4];
    s += kHex[c & 15];
  }
  return s;
}

// Lengths 0 to 130 reach five blocks of 26 and cover every remainder, and the fixed seed repeats
// the same bytes on each run. At length 1 nothing is permuted, so the inequality there rests on
// the mask alone.
TEST(ScrambleConfigBlocks, TheViewersReverseGivesBackEveryLength) {
  std::mt19937 rng(53);
  for (int n = 0; n <= 130; ++n) {
    Bytes in(n);
    for (auto& b : in) b = static_cast<unsigned char>(rng());
    const Bytes out = Scramble(in);
    EXPECT_EQ(VQ::Test::UnscrambleConfigBlocks(out), in) << "n = " << n;
    if (n > 0) {
      EXPECT_NE(out, in) << "n = " << n;
    }
  }
}

// With input byte j = j, un-masking an output byte tells which input byte it came from.
TEST(ScrambleConfigBlocks, PermutesOnlyBlocksWithAByteAfterThemAndMasksEveryByte) {
  // A block is permuted when at least one byte follows it, which makes the count (n - 1) / 26 in
  // whole numbers: 26 gives 0, 27 gives 1, 52 still gives 1, and 100 gives 3.
  struct Case {
    int n;
    int permuted_blocks;
  };
  for (const Case c : {Case{1, 0}, Case{26, 0}, Case{27, 1}, Case{52, 1}, Case{53, 2},
                       Case{100, 3}}) {
    SCOPED_TRACE("n = " + std::to_string(c.n));
    Bytes in(c.n);
    for (int j = 0; j < c.n; ++j) in[j] = static_cast<unsigned char>(j);
    const Bytes out = Scramble(in);
    for (int j = 0; j < c.n; ++j) {
      // XOR undoes itself, so applying the mask of the output position again leaves the input
      // value, which here is the input index. The lengths stay at 100 or below, so each index fits
      // one byte and is unique.
      const int source = out[j] ^ ConfigScrambleTables::kXorMask[j % 26];
      const int block = j / 26;
      // The table is indexed by output position and yields the source offset inside the same
      // block. Bytes past the last permuted block keep their place and are only masked.
      const int expected =
          block < c.permuted_blocks ? block * 26 + ConfigScrambleTables::kBlockPermutation[j % 26] : j;
      EXPECT_EQ(source, expected) << "byte " << j;
    }
  }
}

TEST(ScrambleConfigBlocks, ANonPositiveLengthTouchesNothing) {
  unsigned char in[4] = {1, 2, 3, 4}, out[4] = {9, 9, 9, 9};
  MyCryptoop().ScrambleConfigBlocks(in, out, 0);
  MyCryptoop().ScrambleConfigBlocks(in, out, -5);
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{9, 9, 9, 9}));
}

// Python's zlib: the file is one zlib stream (header, deflate, Adler-32) of the scrambled bytes.
const char kInflateScript[] = R"py(
import sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[0] == 0x78 and (data[0] * 256 + data[1]) % 31 == 0, 'no zlib header'
sys.stdout.write(zlib.decompress(data).hex())
)py";

// The three texts are a short one with line breaks and multi-byte characters, 300 equal bytes (11
// full blocks and 14 more), and an empty one, which must still produce a valid stream. The file is
// rewritten in place, and the script prints hex so that the bytes pass through standard output as
// text.
TEST(ScrambleFlashConfig, WritesOneZlibStreamOfTheScrambledBytes) {
  TempDir dir;
  for (const std::string& text : {std::string("<?xml version=\"1.0\"?>\n<Root>\t\xc3\xa9t\xc3\xa9</Root>"),
                                  std::string(300, 'q'), std::string()}) {
    SCOPED_TRACE("length " + std::to_string(text.size()));
    const std::string path = dir.file("config_pano1.bin");
    ASSERT_TRUE(WriteFileText(path, text));
    ScrambleFlashConfig(wxString::FromUTF8(path.c_str()));
    const VQ::Test::ChildResult py = VQ::Test::RunPython(kInflateScript, {path});
    ASSERT_EQ(py.code, 0) << py.err;
    EXPECT_EQ(py.out, Hex(Scramble(Bytes(text.begin(), text.end()))));
    EXPECT_EQ(VQ::Test::DescrambleFlashConfig(ReadFileText(path)), text);
  }
}

// The first path does not exist, while the second exists but is a folder. Each function has its
// own message, so the texts must stay distinct.
TEST(ScrambleConfig, AFileThatCannotBeReadThrowsItsMessage) {
  TempDir dir;
  try {
    ScrambleFlashConfig(wxString::FromUTF8(dir.file("missing.bin").c_str()));
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "encrypt flash config file error");
  }
  try {
    ScrambleHtml5Config(wxString::FromUTF8(dir.path().c_str()));  // a folder
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "encrypt html5 config file error");
  }
}

// Writes the text, scrambles the file in place and returns what it then holds. The write is
// checked with EXPECT_TRUE because the ASSERT macros cannot be used in a function that returns a
// value.
std::string Html5Round(const std::string& text) {
  TempDir dir;
  const std::string path = dir.file("config_pano1.js");
  EXPECT_TRUE(WriteFileText(path, text));
  ScrambleHtml5Config(wxString::FromUTF8(path.c_str()));
  return ReadFileText(path);
}

TEST(ScrambleHtml5Config, IsOneStatementThatJavaScriptDecodesToTheText) {
  // Apostrophes, backslashes, CR, a tab, U+2028 and a character outside the basic plane, over
  // several blocks; the line feeds go.
  std::string text;
  for (int i = 0; i < 6; ++i) {
    text += "<name>it's C:\\tours\\x\\'</name>\r\n\t\xF0\x9F\x98\x80 \xE2\x80\xA8 caf\xC3\xA9\n";
  }
  const std::string file = Html5Round(text);
  // No raw CR may appear in the file, yet the decoded text below still contains it, so it has to
  // be written as an escape. A line feed is dropped altogether.
  EXPECT_EQ(file.find('\n'), std::string::npos);
  EXPECT_EQ(file.find('\r'), std::string::npos);
  EXPECT_EQ(file.rfind("var config = '", 0), 0u);
  EXPECT_EQ(file.substr(file.size() - 2), "';");
  std::string no_lf;
  for (char c : text) {
    if (c != '\n') no_lf += c;
  }
  EXPECT_EQ(VQ::Test::DescrambleHtml5Config(file), no_lf);
}

TEST(ScrambleHtml5Config, APairThePermutationSplitsIsWrittenAsTwoEscapes) {
  // Units 0 and 1 of a block go to different places.
  const std::string text = "\xF0\x9F\x98\x80" + std::string(40, 'a');
  const std::string file = Html5Round(text);
  EXPECT_NE(file.find("\\ud83d"), std::string::npos) << file;
  EXPECT_NE(file.find("\\ude00"), std::string::npos) << file;
  EXPECT_EQ(VQ::Test::DescrambleHtml5Config(file), text);
}

TEST(ScrambleHtml5Config, AnApostropheIsEscapedWhereThePermutationPutItAndShortTextOnlyWrapped) {
  // Finds the output position that takes its character from source position 0, where the
  // apostrophe stands. The loop ends because a permutation of 0 to 25 contains 0.
  int to = 0;
  while (ConfigScrambleTables::kTextPermutation[to] != 0) ++to;
  const std::string file = Html5Round("'" + std::string(30, 'b'));
  // 14 is the length of the opening up to and including the quote. Backslash and apostrophe must
  // be adjacent at the new position, so escaping comes after the permutation; the other way round
  // could pull the two apart.
  const std::string body = file.substr(14);
  EXPECT_EQ(body.substr(0, to), std::string(to, 'b'));
  EXPECT_EQ(body.substr(to, 2), "\\'");
  EXPECT_EQ(Html5Round("it's\n"), "var config = 'it\\'s';");
  EXPECT_EQ(Html5Round(""), "var config = '';");
  EXPECT_EQ(Html5Round(std::string(26, 'z')), "var config = '" + std::string(26, 'z') + "';");
}

TEST(ConfigTablesScript, HoldsTheConstantsOfTheHeader) {
  const std::string js = ReadFileText(VQ_CONFIG_TABLES_JS);
  ASSERT_FALSE(js.empty()) << VQ_CONFIG_TABLES_JS;
  // Matches decimal numbers, commas and spaces only, so each table in the script has to stay on
  // one line. A table that is not found gives an empty vector, which then fails against the 26
  // values of the header.
  auto array = [&](const std::string& name) {
    std::smatch m;
    const std::regex re("var " + name + " = \\[([0-9, ]*)\\];");
    std::vector<int> values;
    if (!std::regex_search(js, m, re)) return values;
    const std::string list = m[1];
    const std::regex number("[0-9]+");
    for (std::sregex_iterator it(list.begin(), list.end(), number), end; it != end; ++it) {
      values.push_back(std::stoi(it->str()));
    }
    return values;
  };
  // Taking the array by reference with its size means a table of another length does not compile.
  auto header = [](const unsigned char (&t)[26]) { return std::vector<int>(t, t + 26); };
  EXPECT_EQ(array("VQ_CONFIG_BLOCK_PERMUTATION"), header(ConfigScrambleTables::kBlockPermutation));
  EXPECT_EQ(array("VQ_CONFIG_XOR_MASK"), header(ConfigScrambleTables::kXorMask));
  EXPECT_EQ(array("VQ_CONFIG_TEXT_PERMUTATION"), header(ConfigScrambleTables::kTextPermutation));
}

}  // namespace
