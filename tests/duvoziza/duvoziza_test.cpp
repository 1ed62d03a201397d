// The standalone SWF packer, read back by the test support's SWF reader and by Python's zlib:
// the new header and stage, the custom tags before every DoABC, the entries, viewers of other
// shapes, and viewers it must refuse.
#include "duvoziza/duvoziza.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "publishdatamodel/resources/viewer_stubs.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"

namespace {

using VQ::Test::ReadFileText;
using VQ::Test::ReadSwf;
using VQ::Test::SwfFile;
using VQ::Test::TempDir;
using VQ::Test::WriteFileText;
using VQ::ViewerStubs::StubSwf;
using VQ::ViewerStubs::SwfShape;

// Decodes the bytes as UTF-8 instead of the current locale's encoding, so paths reach the packer
// the same way on each machine.
wxString U(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// Reduces a file to its tag codes in file order, so one comparison checks which tags are present
// and where they stand.
std::vector<unsigned> Codes(const SwfFile& swf) {
  std::vector<unsigned> codes;
  for (const auto& t : swf.tags) codes.push_back(t.code);
  return codes;
}

// Gives each test its own work folder. Viewer, inputs and result all lie in it, and it is also the
// root that entry paths are made relative to.
class Packer : public ::testing::Test {
 protected:
  // A viewer of `shape` in the work folder, one configuration and one scene file added.
  SwfFile Pack(const SwfShape& shape, int width = 641, int height = 481) {
    const std::string viewer = dir_.file("flashviewer.swf");
    WriteFileText(viewer, StubSwf(shape));
    WriteFileText(dir_.file("config_pano1.bin"), "configuration bytes");
    std::system(("mkdir -p '" + dir_.file("scene") + "'").c_str());
    // 300 bytes push the file tag's body past 62 bytes, the most a short SWF tag header can state,
    // so the tag needs the long header that a later test looks for.
    WriteFileText(dir_.file("scene/pano1.jpg"), std::string(300, 'j'));
    // The root is given without a trailing slash here, and the stage size is that of the tour,
    // independent of the viewer's own stage.
    duvOziza swf(U(viewer), width, height, U(dir_.path()));
    EXPECT_TRUE(swf.IsOk());
    EXPECT_TRUE(swf.add(U(dir_.file("config_pano1.bin")), duvOziza::kConfigKind));
    EXPECT_TRUE(swf.add(U(dir_.file("scene/pano1.jpg")), duvOziza::kFileKind));
    EXPECT_TRUE(swf.AddParam("iniFile", "config_pano1.bin"));
    EXPECT_TRUE(swf.AddParam("buildSN", "10.03.5436"));
    EXPECT_TRUE(swf.Save(U(out())));
    swf.Release();
    return ReadSwf(ReadFileText(out()));
  }
  std::string out() const { return dir_.file("pano1.swf"); }

  TempDir dir_;
};

TEST_F(Packer, WritesACompressedSwfWithTheTourStageAndItsRealLength) {
  const SwfFile swf = Pack(SwfShape{});
  // CWS marks a SWF whose body after the first 8 bytes is zlib-compressed. The declared length
  // counts the uncompressed file, so it is compared with the length after inflating.
  EXPECT_EQ(swf.signature, "CWS");
  EXPECT_EQ(swf.version, 14);
  EXPECT_EQ(swf.declaredLength, swf.length);
  // The rectangle holds a 5-bit field size and four fields: 5 + 4 * 30 = 125 bits, which fill 16
  // bytes with 3 padding bits left at 0.
  EXPECT_EQ(swf.rectBits, 30u);
  EXPECT_EQ(swf.rectBytes, 16u);
  EXPECT_EQ(swf.xmin, 0);
  // SWF measures in twentieths of a pixel: 641 * 20 = 12820, and below 481 * 20 = 9620.
  EXPECT_EQ(swf.xmax, 12820);
  EXPECT_EQ(swf.ymin, 0);
  EXPECT_EQ(swf.ymax, 9620);
  EXPECT_EQ(swf.rectPadding, 0u);
  // The frame rate is an 8.8 fixed-point number, so 0x1900 is 25 frames per second.
  EXPECT_EQ(swf.frameRate, 0x1900u);
  EXPECT_EQ(swf.frameCount, 1u);
  EXPECT_TRUE(swf.endTag);
  EXPECT_EQ(swf.bytesAfterEnd, 0u);
  // FileAttributes, the pair, DoABC, ShowFrame, End.
  EXPECT_EQ(Codes(swf), (std::vector<unsigned>{69, 100, 101, 82, 1, 0}));

  // Python's zlib agrees on the body and the declared length.
  EXPECT_EQ(VQ::Test::CheckSwfWithPython(out()), "");
}

TEST_F(Packer, CarriesFilesWithRelativePathsAndParametersInOrder) {
  const SwfFile swf = Pack(SwfShape{});
  // Index 1 is the file tag (code 100) and index 2 the parameter tag (101), because FileAttributes
  // stays first.
  const auto files = VQ::Test::ReadFileTag(swf.tags[1].body);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, "config_pano1.bin");
  // The kinds are stored as plain numbers: kConfigKind reads back as 1 and kFileKind as 2.
  EXPECT_EQ(files[0].kind, 1);
  EXPECT_EQ(files[0].data, "configuration bytes");
  EXPECT_EQ(files[1].path, "scene/pano1.jpg");
  EXPECT_EQ(files[1].kind, 2);
  EXPECT_EQ(files[1].data, std::string(300, 'j'));
  EXPECT_TRUE(swf.tags[1].longHeader);
  const auto params = VQ::Test::ReadParamTag(swf.tags[2].body);
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[0], (std::pair<std::string, std::string>{"iniFile", "config_pano1.bin"}));
  EXPECT_EQ(params[1], (std::pair<std::string, std::string>{"buildSN", "10.03.5436"}));
}

TEST_F(Packer, InsertsThePairBeforeEveryDoAbc) {
  SwfShape shape;
  shape.doAbcTags = 2;
  const SwfFile swf = Pack(shape);
  EXPECT_EQ(Codes(swf), (std::vector<unsigned>{69, 100, 101, 82, 100, 101, 82, 1, 0}));
  // The second pair, at indices 4 and 5, must repeat the first byte for byte.
  EXPECT_EQ(swf.tags[1].body, swf.tags[4].body);
  EXPECT_EQ(swf.tags[2].body, swf.tags[5].body);
  EXPECT_EQ(swf.declaredLength, swf.length);
}

TEST_F(Packer, ViewersOfOtherShapesGiveWholeFiles) {
  struct Case {
    const char* name;
    SwfShape shape;
    std::vector<unsigned> codes;
  };
  SwfShape no_end;
  // Without an End tag in the viewer the result has none either, so the expected list stops at
  // ShowFrame.
  no_end.endTag = false;
  SwfShape plain;
  plain.compressed = false;
  SwfShape wide;  // a 17-bit field size: an 11-byte rectangle
  wide.width = 4000;
  wide.height = 3000;
  SwfShape no_abc;
  // The pair is placed in front of a DoABC, so a viewer without one gets the new header and stage
  // but no custom tags.
  no_abc.doAbcTags = 0;
  const Case cases[] = {{"without End", no_end, {69, 100, 101, 82, 1}},
                        {"uncompressed viewer", plain, {69, 100, 101, 82, 1, 0}},
                        {"11-byte stage rectangle", wide, {69, 100, 101, 82, 1, 0}},
                        {"no DoABC", no_abc, {69, 1, 0}}};
  for (const Case& c : cases) {
    // Each round overwrites the viewer and the result of the round before in the same folder.
    const SwfFile swf = Pack(c.shape);
    EXPECT_EQ(Codes(swf), c.codes) << c.name;
    EXPECT_EQ(swf.declaredLength, swf.length) << c.name;
    EXPECT_EQ(swf.xmax, 12820) << c.name;
  }
}

TEST_F(Packer, RefusesViewersThatAreNoWholeSwf) {
  std::string good = StubSwf(SwfShape{});
  SwfShape plain;
  plain.compressed = false;
  std::string overrun = StubSwf(plain);
  // An uncompressed viewer ends in two 2-byte headers, ShowFrame and End. With 0x7F the low six
  // bits are 63, the mark of a long header, while the code stays 1. Four length bytes would have
  // to follow, but only End's two are left.
  overrun[overrun.size() - 4] = 0x7F;  // ShowFrame becomes a long tag past the data
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"damaged body", good.substr(0, good.size() - 6)},
               {"tag past the data", overrun},
               {"no SWF", "GIF89a and more bytes"},
               {"empty", ""}};
  for (const auto& c : cases) {
    const std::string viewer = dir_.file("bad.swf");
    WriteFileText(viewer, c.bytes);
    duvOziza swf(U(viewer), 640, 480, U(dir_.path()));
    EXPECT_FALSE(swf.IsOk()) << c.name;
    // Saving after a failed load must fail as well, not write a file without a viewer.
    EXPECT_FALSE(swf.Save(U(out()))) << c.name;
  }
  duvOziza missing(U(dir_.file("none.swf")), 640, 480, U(dir_.path()));
  EXPECT_FALSE(missing.IsOk());
}

TEST_F(Packer, NamesFilesOutsideTheRootByTheirNameAndSkipsMissingOnes) {
  const std::string viewer = dir_.file("flashviewer.swf");
  WriteFileText(viewer, StubSwf(SwfShape{}));
  // A second folder, so the file cannot be under the packer's root. Such a file is stored under
  // its bare name, with no folder part.
  TempDir elsewhere;
  WriteFileText(elsewhere.file("outside.png"), "png");
  duvOziza swf(U(viewer), 640, 480, U(dir_.path() + "/"));
  EXPECT_TRUE(swf.add(U(elsewhere.file("outside.png")), 2));
  EXPECT_FALSE(swf.add(U(dir_.file("missing.jpg")), 2));
  // The file exists, yet the entry is refused for its tag code: 100 and 101 are the pair the
  // packer writes. The single entry read back below shows that neither refusal left anything
  // behind.
  EXPECT_FALSE(swf.AddEntry(102, MakeFileEntry(U(viewer), "x", 2)));
  ASSERT_TRUE(swf.Save(U(out())));
  const auto files = VQ::Test::ReadFileTag(ReadSwf(ReadFileText(out())).tags[1].body);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, "outside.png");
}

TEST(SwfStrings, EncodeTheUtf8ByteCount) {
  // The text has five characters, but the accented one takes two bytes, so the count is 6. It is a
  // 32-bit little-endian number with no terminating zero after the text.
  const std::vector<unsigned char> e = EncodeSwfString(wxString::FromUTF8("sc\xC3\xA8ne"));
  EXPECT_EQ(e, (std::vector<unsigned char>{6, 0, 0, 0, 's', 'c', 0xC3, 0xA8, 'n', 'e'}));
  EXPECT_EQ(EncodeSwfString(""), (std::vector<unsigned char>{0, 0, 0, 0}));
}

}  // namespace
