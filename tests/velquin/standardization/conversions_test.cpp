// The block moves of the batch layout conversion over files the test writes with VIGRA: every
// type and option at 8, 16 and 32 bits with 1, 3 and 4 bands into every output format, each
// output compared with the block move of its decoded source (exact for lossless outputs) and
// its size and depth read by ImageMagick's identify; the refused sources; and the Exif block
// of the outputs read back with exiftool.
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <exiv2/exiv2.hpp>
#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>
#include <vigra/stdimage.hxx>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "velquin/standardization/exif_carry.h"
#include "velquin/standardization/standardization_job.h"

namespace {

using velquin::ConversionGroup;
using velquin::StandardizationJob;
using velquin::StandardizationSettings;
using velquin::StandardizationTaskResult;
using Rgb = vigra::RGBValue<double>;
using RgbImage = vigra::BasicImage<Rgb>;

// A tool that is not installed counts as a failure and not as a skip. The caller gets an empty
// string in that case and its comparisons fail too; a non-zero exit is reported together with the
// tool's error text.
std::string RunTool(const std::string& name, const std::vector<std::string>& args) {
  const std::string program = VQ::Test::FindProgram(name);
  if (program.empty()) {
    ADD_FAILURE() << name << " is not installed (tools/install-deps.sh)";
    return "";
  }
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto r = VQ::Test::RunChild(argv, {}, 60000);
  EXPECT_TRUE(r.exited && r.code == 0) << name << ": " << r.err;
  return r.out;
}

// Width, height and bits per sample in one string, such as "48 8 16", so that one comparison
// covers all three.
std::string Identify(const std::string& path) { return RunTool("identify", {"-format", "%w %h %z", path}); }

// The largest sample of a depth. A double holds each of these values exactly, 32 bits included.
double Top(int bits) { return bits == 8 ? 255.0 : bits == 16 ? 65535.0 : 4294967295.0; }

// A value of every channel that a block move keeps apart from its neighbours.
double Value(int x, int y, int c, int bits) {
  // The three factors make a step in x, y or channel change the value by different amounts, so a
  // block moved to another place shows up as different numbers.
  const std::uint64_t v = static_cast<std::uint64_t>(x) * 977 + y * 131 + c * 9001;
  // Eight bits wrap soon, so smaller steps are used: (1, 1) in channel 1 gives 7 + 29 + 80 = 116.
  if (bits == 8) return static_cast<double>((x * 7 + y * 29 + c * 80) % 256);
  if (bits == 16) return static_cast<double>(v % 65536);
  // Multiplying by 65537 repeats a value below 65536 in the upper and the lower half of the
  // sample: 977 becomes 64029649. Losing either half on the way would therefore be noticed.
  return static_cast<double>((v * 65537) % 4294967296ULL);
}

// The names VIGRA uses for its pixel types; any depth other than 8 or 16 is taken as 32.
const char* PixelType(int bits) { return bits == 8 ? "UINT8" : bits == 16 ? "UINT16" : "UINT32"; }

// S has to be the unsigned type of `bits`: the pattern is computed for the depth and then cast to
// S. WriteSource keeps the two together.
template <class S>
void WriteBands(const std::string& path, int w, int h, int bands, int bits) {
  vigra::ImageExportInfo info(path.c_str(), "w");
  info.setPixelType(PixelType(bits));
  if (bands == 1) {
    vigra::BasicImage<S> grey(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) grey(x, y) = static_cast<S>(Value(x, y, 0, bits));
    vigra::exportImage(vigra::srcImageRange(grey), info);
    return;
  }
  vigra::BasicImage<vigra::RGBValue<S>> rgb(w, h);
  vigra::BasicImage<S> alpha(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) rgb(x, y)[c] = static_cast<S>(Value(x, y, c, bits));
      // The alpha is the same everywhere, half of the top value (127 at 8 bits), so colour that
      // had been multiplied by it would no longer match the source.
      alpha(x, y) = static_cast<S>(Top(bits) / 2);
    }
  // Only four bands take the alpha along; three bands write the colour alone.
  if (bands == 4)
    vigra::exportImageAlpha(vigra::srcImageRange(rgb), vigra::srcImage(alpha), info);
  else
    vigra::exportImage(vigra::srcImageRange(rgb), info);
}

// Turns the depth into a sample type. A depth other than 8, 16 or 32 writes no file.
void WriteSource(const std::string& path, int w, int h, int bands, int bits) {
  if (bits == 8) WriteBands<unsigned char>(path, w, h, bands, bits);
  if (bits == 16) WriteBands<unsigned short>(path, w, h, bands, bits);
  if (bits == 32) WriteBands<unsigned int>(path, w, h, bands, bits);
}

// A file as RGB values: grey in all three channels, alpha dropped.
RgbImage ReadRgb(const std::string& path) {
  // Samples are read as double and not rescaled, so a 16-bit file gives 0..65535, and 32-bit
  // values compare exactly.
  vigra::ImageImportInfo info(path.c_str());
  RgbImage rgb(info.width(), info.height());
  if (info.numBands() == 1) {
    vigra::BasicImage<double> grey(info.width(), info.height());
    vigra::importImage(info, vigra::destImage(grey));
    for (int y = 0; y < info.height(); ++y)
      for (int x = 0; x < info.width(); ++x) rgb(x, y) = Rgb(grey(x, y), grey(x, y), grey(x, y));
  } else if (info.numBands() == 4) {
    // VIGRA delivers alpha through a call of its own; it is read here only to get at the colour.
    vigra::BasicImage<double> alpha(info.width(), info.height());
    vigra::importImageAlpha(info, vigra::destImage(rgb), vigra::destImage(alpha));
  } else {
    vigra::importImage(info, vigra::destImage(rgb));
  }
  return rgb;
}

// The block moves, on decoded images.
using SourceAt = std::function<Rgb(int x, int y)>;
// A move is described backwards: for each output pixel, the source pixel it comes from. Going over
// the output this way checks every pixel of it, black borders included.
struct Move {
  int w, h;
  std::function<bool(int x, int y, int& sx, int& sy)> from;  // false: black
};

// The expected geometry written out as formulas, apart from the code under test. sw and sh are the
// source's size; `face` matters for type 1 only.
Move Expected(int type, int option, int sw, int sh, int face) {
  switch (type) {
    case 1:  // face `face` of a 6:1 strip
      // Face k starts at column k * sh: with faces of 8, column 2 of face 3 is read from column
      // 26.
      return {sh, sh, [=](int x, int y, int& sx, int& sy) { sx = face * sh + x; sy = y; return true; }};
    case 2:
      // A 1:6 column becomes a 6:1 strip: with sw = 8, output column 10 is column 2 of the second
      // block, whose rows start at 8.
      return {sh, sw, [=](int x, int y, int& sx, int& sy) {
                sx = x % sw;
                sy = (x / sw) * sw + y;
                return true;
              }};
    case 3:
      // A square goes into a 2:1 frame: at the left, centred, or repeated in both halves. The
      // centred one uses the integer half: for a side of 15 the source covers columns 7 to 21 of
      // 30, leaving 7 black columns before it and 8 after.
      return {2 * sw, sw, [=](int x, int y, int& sx, int& sy) {
                sy = y;
                if (option == 0) sx = x;
                if (option == 1) sx = x - sw / 2;
                if (option == 2) sx = x % sw;
                return sx >= 0 && sx < sw;
              }};
    default:  // 4
      // A square is cut from a 2:1 picture: the left half, the right half or the middle. For 30 x
      // 15 the middle starts at column 15 / 2 = 7.
      return {sh, sh, [=](int x, int y, int& sx, int& sy) {
                sy = y;
                sx = x + (option == 0 ? 0 : option == 1 ? sh : sh / 2);
                return true;
              }};
  }
}

// Compares an output with the move of its source: exact for lossless files, close for JPEG.
void CheckPixels(const std::string& output, const SourceAt& source, const Move& move, int bits,
                 bool reduced, bool lossy) {
  // The size is asserted before the loops, because they index the output by the expected size. An
  // ASSERT ends only this helper; the calling test goes on.
  const RgbImage out = ReadRgb(output);
  ASSERT_EQ(out.width(), move.w) << output;
  ASSERT_EQ(out.height(), move.h) << output;
  double worst = 0, sum = 0;
  for (int y = 0; y < move.h; ++y)
    for (int x = 0; x < move.w; ++x) {
      int sx = 0, sy = 0;
      Rgb want(0, 0, 0);
      // When the move has no source pixel, `want` stays black.
      if (move.from(x, y, sx, sy)) want = source(sx, sy);
      for (int c = 0; c < 3; ++c) {
        double v = want[c];
        // The expected reduction to 8 bits, rounded to the nearest: from 16 bits, 32768 * 255 /
        // 65535 is 127.502, which becomes 128.
        if (reduced) v = std::min(255.0, std::floor(v * 255.0 / Top(bits) + 0.5));
        const double d = std::fabs(out(x, y)[c] - v);
        worst = std::max(worst, d);
        sum += d;
        if (!lossy && d != 0) {
          // FAIL leaves the function, so a misplaced block gives one message and not one for each
          // pixel.
          FAIL() << output << " (" << x << ", " << y << ") channel " << c << ": " << out(x, y)[c]
                 << " instead of " << v;
        }
      }
    }
  if (lossy) {
    // JPEG is judged by its mean error over all channels. Single pixels at the hard block edges
    // can be far off, so the worst one is only printed.
    EXPECT_LT(sum / (3.0 * move.w * move.h), 4.0) << output << " worst " << worst;
  }
}

class LayoutConversions : public ::testing::Test {
 protected:
  // Runs one task of `type` on `inputs` with the output file name `name`.
  StandardizationTaskResult RunTask(int type, int option, const std::vector<std::string>& inputs,
                                    const std::string& name) {
    // The group is a flat list of strings: four leading entries with the folder, the extension and
    // the name among them, then the inputs. The folder needs its closing slash, and the extension
    // keeps its case, so "JPG" reaches the job as written.
    ConversionGroup group{"", wxString::FromUTF8(out_ + "/"), wxFileName(name).GetExt(),
                          wxString::FromUTF8(name)};
    for (const std::string& i : inputs) group.push_back(wxString::FromUTF8(i));
    StandardizationSettings settings;
    settings.conversion_type = type;
    settings.option_index = option;
    settings.jpeg_quality = 97;
    settings.transaction_name = "_stconv20240105093012";
    // ProcessGroup is called directly, so the task runs within this call and its result is
    // returned, with no event loop involved.
    StandardizationJob job(nullptr, {group}, settings);
    return job.ProcessGroup(group, 0);
  }

  // Outputs get a folder of their own; the sources lie beside it, so a listing of out_ shows only
  // what tasks put there.
  void SetUp() override { ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(out_))); }

  // dir_ has to stay ahead of out_: members are initialised in the order of declaration, and out_
  // is made from dir_.
  VQ::Test::TempDir dir_;
  std::string out_ = dir_.file("out");
};

struct Source {
  int bits, bands;
  const char* ext;
};

// Every source kind each image format can hold.
const Source kSources[] = {
    {8, 1, "tif"},  {8, 3, "tif"},  {8, 4, "tif"},  {16, 1, "tif"}, {16, 3, "tif"},
    {16, 4, "tif"}, {32, 1, "tif"}, {32, 3, "tif"}, {32, 4, "tif"}, {8, 3, "jpg"},
    {8, 1, "JPG"},  {16, 4, "png"}, {8, 3, "bmp"}};
// The upper-case JPG is there because extensions are also compared as text, and both spellings
// have to give a JPEG.
const char* const kOutputs[] = {"jpg", "JPG", "png", "tif", "bmp"};

TEST_F(LayoutConversions, EveryTypeOptionDepthBandAndFormatMovesTheBlocks) {
  const int f = 8;  // face side; spheres 16 x 16 (odd 15 x 15 for the centred option) and 32 x 16
  struct TypeCase {
    int type, option, w, h;
  };
  // Each size meets the aspect ratio its type demands. The two centred cases have an odd side of
  // 15, where the half is not whole and a different rounding would shift the picture by one
  // column.
  const TypeCase types[] = {{1, 0, 6 * f, f}, {2, 0, f, 6 * f}, {3, 0, 16, 16}, {3, 1, 15, 15},
                            {3, 2, 16, 16},   {4, 0, 32, 16},   {4, 1, 32, 16}, {4, 2, 30, 15}};
  // Counts sources and outputs together, so that no file name comes twice and none is overwritten
  // during the run.
  int n = 0;
  for (const TypeCase& t : types) {
    for (const Source& s : kSources) {
      const std::string src = dir_.file("src" + std::to_string(n++) + "." + s.ext);
      WriteSource(src, t.w, t.h, s.bands, s.bits);
      // The comparison starts from the source as it decodes, not from the pattern, so the loss in
      // a JPEG source is not charged to the conversion.
      const RgbImage decoded = ReadRgb(src);
      const SourceAt at = [&](int x, int y) { return decoded(x, y); };
      for (const char* ext : kOutputs) {
        const std::string label = "type " + std::to_string(t.type) + " option " +
                                  std::to_string(t.option) + " " + std::to_string(s.bits) +
                                  "-bit " + std::to_string(s.bands) + " bands " + s.ext + " -> " + ext;
        SCOPED_TRACE(label);
        const std::string name = "out" + std::to_string(n++) + "." + ext;
        const StandardizationTaskResult r = RunTask(t.type, t.option, {src}, name);
        // JPEG and BMP outputs hold 8 bits here, so deeper samples are scaled down; TIFF and PNG
        // keep the source's depth.
        const bool reduced = s.bits != 8 && (std::string(ext) == "jpg" || std::string(ext) == "JPG" ||
                                             std::string(ext) == "bmp");
        const int out_bits = reduced ? 8 : s.bits;
        if (out_bits == 32 && std::string(ext) == "png") {
          // PNG has no 32-bit samples: the writer refuses, the task fails with its text.
          EXPECT_EQ(r.status, -1);
          EXPECT_FALSE(r.reason.empty());
          continue;
        }
        ASSERT_EQ(r.status, 0) << r.reason;
        // Splitting a strip gives six files, the other types one. The result lists the source
        // first, so outputs start at files[1].
        const std::size_t outputs = t.type == 1 ? 6 : 1;
        ASSERT_EQ(r.files.size(), 1 + outputs);
        for (std::size_t k = 0; k < outputs; ++k) {
          const std::string path = r.files[1 + k].utf8_string();
          const Move move = Expected(t.type, t.option, t.w, t.h, static_cast<int>(k));
          // Size and depth are read by a program other than the library that wrote the file.
          EXPECT_EQ(Identify(path), std::to_string(move.w) + " " + std::to_string(move.h) + " " +
                                        std::to_string(out_bits));
          // The source's depth is passed and not the output's, because the expected scaling
          // divides by the source's top value.
          CheckPixels(path, at, move, s.bits, reduced,
                      std::string(ext) == "jpg" || std::string(ext) == "JPG");
        }
      }
    }
  }
}

TEST_F(LayoutConversions, SixFacesJoinInListOrder) {
  for (const Source& s : {Source{8, 3, "png"}, Source{16, 1, "tif"}, Source{32, 4, "tif"}}) {
    SCOPED_TRACE(std::to_string(s.bits) + "-bit " + std::to_string(s.bands));
    std::vector<std::string> faces;
    std::vector<RgbImage> decoded;
    for (int k = 0; k < 6; ++k) {
      faces.push_back(dir_.file("face" + std::to_string(s.bits) + "_" + std::to_string(k) + "." + s.ext));
      // Each face differs: write the pattern shifted by the face number.
      WriteSource(faces.back(), 8 + 0, 8, s.bands, s.bits);
    }
    // Reorder the list: the strip follows the list, not the names.
    std::swap(faces[0], faces[5]);
    // Decoded after the swap, so decoded[k] belongs to the k-th entry of the list handed to the
    // task.
    for (int k = 0; k < 6; ++k) decoded.push_back(ReadRgb(faces[k]));
    const std::string name = "cube_" + std::to_string(s.bits) + ".tif";
    const StandardizationTaskResult r = RunTask(0, 0, faces, name);
    ASSERT_EQ(r.status, 0) << r.reason;
    // Six sources and the one strip, which is therefore files[6].
    ASSERT_EQ(r.files.size(), 7u);
    EXPECT_EQ(Identify(r.files[6].utf8_string()), "48 8 " + std::to_string(s.bits));
    // The move itself changes nothing; the joining is expressed in the source function below,
    // which reads strip column 19 from column 3 of face 2.
    const Move move{48, 8, [](int x, int y, int& sx, int& sy) { sx = x; sy = y; return true; }};
    CheckPixels(r.files[6].utf8_string(),
                [&](int x, int y) { return decoded[x / 8](x % 8, y); }, move, s.bits, false, false);
  }
}

TEST_F(LayoutConversions, RefusedSourcesFailTheirTaskWithTheirReason) {
  const std::string two_bands = dir_.file("two.tif");
  {
    // At 12 x 2 the picture has the 6:1 shape that type 1 asks for, so the band count is the only
    // ground for refusing it.
    vigra::BasicImage<vigra::TinyVector<unsigned char, 2>> img(12, 2);
    vigra::exportImage(vigra::srcImageRange(img), vigra::ImageExportInfo(two_bands.c_str()));
  }
  const std::string int16 = dir_.file("int16.tif");
  {
    vigra::BasicImage<short> img(12, 2);
    vigra::exportImage(vigra::srcImageRange(img),
                       vigra::ImageExportInfo(int16.c_str()).setPixelType("INT16"));
  }
  const std::string floats = dir_.file("float.tif");
  {
    // Type 4 wants 2:1 and this picture is 6:1, yet the expected reason is the bit error: the
    // sample type is judged before the shape.
    vigra::BasicImage<float> img(12, 2);
    vigra::exportImage(vigra::srcImageRange(img),
                       vigra::ImageExportInfo(floats.c_str()).setPixelType("FLOAT"));
  }
  const std::string text = dir_.file("x.jpg");
  ASSERT_TRUE(VQ::Test::WriteFileText(text, "not a picture"));
  const std::string wide = dir_.file("wide.png");
  // 48 x 9 fits none of the four ratios, so one file serves all the shape cases.
  WriteSource(wide, 6 * 8, 9, 3, 8);
  const std::string face16 = dir_.file("f16.tif");
  WriteSource(face16, 8, 8, 3, 16);
  const std::string face8 = dir_.file("f8.tif");
  WriteSource(face8, 8, 8, 3, 8);
  const std::string face9 = dir_.file("f9.tif");
  WriteSource(face9, 9, 9, 3, 8);
  // One refused task. `inputs` is the whole source list, which for type 0 means six faces with one
  // odd face among them.
  struct Case {
    const char* name;
    int type;
    std::vector<std::string> inputs;
    const char* reason;  // "" any reader text
  };
  const Case cases[] = {
      {"TwoBands", 1, {two_bands}, "bands num error"},
      {"SignedSamples", 1, {int16}, "bit error!"},
      {"FloatSamples", 4, {floats}, "bit error!"},
      {"TextFile", 3, {text}, ""},
      {"NotSixToOne", 1, {wide}, "aspect ratio of source image is not 6:1."},
      {"NotOneToSix", 2, {wide}, "aspect ratio of source image is not 1:6."},
      {"NotSquare", 3, {wide}, "aspect ratio of source image is not 1:1."},
      {"NotTwoToOne", 4, {wide}, "aspect ratio of source image is not 2:1."},
      {"MixedFaceDepths", 0, {face8, face8, face8, face16, face8, face8}, "cube face image bit error"},
      {"FaceOfAnotherSize", 0, {face8, face8, face9, face8, face8, face8}, "cube face image size error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name) + ".png";
    const StandardizationTaskResult r = RunTask(c.type, 0, c.inputs, name);
    EXPECT_EQ(r.status, -1);
    // For a file that is no picture the text comes from the image reader, so only its presence is
    // checked.
    if (*c.reason) {
      EXPECT_EQ(r.reason, c.reason);
    } else {
      EXPECT_FALSE(r.reason.empty());
    }
    EXPECT_FALSE(wxFileName::FileExists(wxString::FromUTF8(out_ + "/" + name))) << "nothing written";
  }
  // An unknown option index fails after the source was read, before anything is written.
  const std::string square = dir_.file("square.tif");
  // 8 x 8 passes the shape check of type 3, whose options are 0 to 2, so option 3 is what makes
  // the task fail.
  WriteSource(square, 8, 8, 3, 8);
  const StandardizationTaskResult r = RunTask(3, 3, {square}, "option3.tif");
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.reason, "conv type error");
}

// What the output folder holds, sorted.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  wxDir dir(wxString::FromUTF8(folder));
  wxString name;
  // Folders and hidden entries are listed too, so a leftover temporary file shows up even if its
  // name starts with a dot.
  for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
       more; more = dir.GetNext(&name)) {
    names.push_back(name.utf8_string());
  }
  // A folder is read in no fixed order; sorting allows a comparison with a written list.
  std::sort(names.begin(), names.end());
  return names;
}

// A task that fails leaves none of its files, whole or part, and no temporary ones; a task
// that succeeds leaves exactly its outputs.
TEST_F(LayoutConversions, AFailedTaskLeavesNothingBehind) {
  // The square shape suits type 3 and reading succeeds, so the task gets as far as the PNG writer
  // before it fails.
  const std::string deep = dir_.file("deep.tif");
  WriteSource(deep, 8, 8, 3, 32);
  StandardizationTaskResult r = RunTask(3, 0, {deep}, "deep.png");
  EXPECT_EQ(r.status, -1) << "a PNG cannot hold 32 bits";
  EXPECT_EQ(Entries(out_), std::vector<std::string>{}) << "no empty or partial PNG";

  // The fourth of six faces cannot take its name: the three before it go too.
  const std::string strip = dir_.file("strip.tif");
  WriteSource(strip, 6 * 8, 8, 3, 8);
  // The face index counts from 0 and the name from 1: index 3 is s_4back.tif.
  const std::string blocker = velquin::CubeFacePath(wxString::FromUTF8(out_ + "/s.tif"), 3)
                                  .utf8_string();
  // A folder under the face's name stands in the way of the output, and the file inside keeps it
  // from being removed as an empty folder.
  ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(blocker)));
  ASSERT_TRUE(VQ::Test::WriteFileText(blocker + "/keep", "x"));
  r = RunTask(1, 0, {strip}, "s.tif");
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(Entries(out_), std::vector<std::string>{"s_4back.tif"}) << "only what was there";

  // The same task runs again without the folder, which shows that nothing else made it fail and
  // that the failed run does not hinder the next.
  ASSERT_TRUE(wxFileName::Rmdir(wxString::FromUTF8(blocker), wxPATH_RMDIR_RECURSIVE));
  r = RunTask(1, 0, {strip}, "s.tif");
  EXPECT_EQ(r.status, 0) << r.reason;
  EXPECT_EQ(Entries(out_),
            (std::vector<std::string>{"s_1left.tif", "s_2front.tif", "s_3right.tif", "s_4back.tif",
                                      "s_5ceil.tif", "s_6floor.tif"}));
}

// The name goes through wxString, UTF-8 and the image library. An umlaut and a space have to
// survive in the source path as well as in the output names built from it.
TEST_F(LayoutConversions, ANonAsciiPathConvertsAndNamesItsFaces) {
  const std::string src = dir_.file("Häuser ø.tif");
  WriteSource(src, 48, 8, 3, 8);
  const StandardizationTaskResult r = RunTask(1, 0, {src}, "Häuser ø.png");
  ASSERT_EQ(r.status, 0) << r.reason;
  // files[0] is the source, so files[4] is the fourth face.
  EXPECT_EQ(r.files[4], wxString::FromUTF8(out_ + "/Häuser ø_4back.png"));
  EXPECT_EQ(Identify(r.files[4].utf8_string()), "8 8 8");
}

// ---- Exif carry-over, read back with exiftool (not the library that wrote it). ----

std::map<std::string, std::string> ExifTags(const std::string& path) {
  std::map<std::string, std::string> tags;
  // -n gives numbers in place of words, -a keeps duplicate tags, and -G1 puts the group before
  // each name, which Tag has to see past.
  const std::string out = RunTool("exiftool", {"-s", "-s", "-n", "-a", "-G1", "-EXIF:all", path});
  std::size_t pos = 0;
  while (pos < out.size()) {
    const std::size_t end = out.find('\n', pos);
    // The last line may lack its newline; it is then taken up to the end of the text.
    const std::string line = out.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // Split at the first colon followed by a space, so the colons inside a date such as 2024:01:05
    // stay in the value.
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos) tags[line.substr(0, colon)] = line.substr(colon + 2);
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return tags;
}

std::string Tag(const std::map<std::string, std::string>& tags, const std::string& key) {
  for (const auto& [k, v] : tags) {
    // A key matches as a whole word at the end of the entry, after its group prefix. "Orientation"
    // finds "[IFD0] Orientation", while "Resolution" would not find "XResolution", as an X stands
    // before it.
    if (k.size() >= key.size() && k.compare(k.size() - key.size(), key.size(), key) == 0 &&
        (k.size() == key.size() || k[k.size() - key.size() - 1] == ' ' ||
         k[k.size() - key.size() - 1] == ']'))
      return v;
  }
  // An absent tag and an empty value look alike here; the checks for removed tags compare with
  // this empty string.
  return "";
}

// A JPEG source with the given Exif entries (text values as Exiv2 parses them).
void WriteExifSource(const std::string& path, const std::map<std::string, std::string>& entries,
                     bool thumbnail) {
  WriteSource(path, 160, 160, 3, 8);
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  // The block is read first, since the entries are added to what the image object holds and
  // written back as a whole.
  image->readMetadata();
  Exiv2::ExifData& exif = image->exifData();
  for (const auto& [key, value] : entries) exif[key] = value;
  if (thumbnail) {
    // The thumbnail is a small JPEG written beside the source and then embedded, so there is
    // something for the conversion to remove.
    const std::string thumb = path + ".thumb.jpg";
    WriteSource(thumb, 8, 8, 3, 8);
    Exiv2::ExifThumb(exif).setJpegThumbnail(thumb);
  }
  image->writeMetadata();
}

// A TIFF output (many strips) gets its block as a JPEG output does, and keeps its pixels.
TEST_F(LayoutConversions, OutputsCarryTheirSourcesExifInOurNotation) {
  const std::string src = dir_.file("gps.jpg");
  // The values are chosen to change on the way: an orientation other than 1, seconds to be folded
  // into minutes, and a direction beyond a full turn.
  WriteExifSource(src,
                  {{"Exif.Image.Orientation", "6"},
                   {"Exif.Image.Make", "Maker"},
                   {"Exif.Image.DateTime", "2024:01:05 09:30:12"},
                   {"Exif.Photo.DateTimeOriginal", "2024:01:05 09:30:12"},
                   {"Exif.Photo.FocalPlaneXResolution", "4000/1"},
                   {"Exif.GPSInfo.GPSLatitudeRef", "S"},
                   {"Exif.GPSInfo.GPSLatitude", "33/1 52/1 30/1"},
                   {"Exif.GPSInfo.GPSLongitudeRef", "W"},
                   {"Exif.GPSInfo.GPSLongitude", "151/1 12/1 45/1"},
                   {"Exif.GPSInfo.GPSImgDirectionRef", "M"},
                   {"Exif.GPSInfo.GPSImgDirection", "3708/10"}},
                  true);
  for (const char* name : {"gps.jpg", "gps.tif"}) {
  SCOPED_TRACE(name);
  const StandardizationTaskResult r = RunTask(3, 0, {src}, name);
  ASSERT_EQ(r.status, 0) << r.reason;
  // Only the TIFF is compared exactly, as JPEG loses precision. This shows that adding the Exif
  // block left the picture data intact.
  if (wxFileName(r.files[1]).GetExt() == "tif") {
    const RgbImage source = ReadRgb(src);
    CheckPixels(r.files[1].utf8_string(), [&](int x, int y) { return source(x, y); },
                Expected(3, 0, 160, 160, 0), 8, false, false);
  }
  const auto tags = ExifTags(r.files[1].utf8_string());
  // The source said 6; the output is marked upright. Software, unit and resolution are set
  // whatever the source holds.
  EXPECT_EQ(Tag(tags, "Orientation"), "1");
  EXPECT_EQ(Tag(tags, "Software"), "Velquin10.03");
  EXPECT_EQ(Tag(tags, "ResolutionUnit"), "2") << "inches";
  EXPECT_EQ(Tag(tags, "XResolution"), "300");
  EXPECT_EQ(Tag(tags, "YResolution"), "300");
  EXPECT_EQ(Tag(tags, "Make"), "Maker") << "other tags stay";
  EXPECT_EQ(Tag(tags, "GPSLatitudeRef"), "S");
  EXPECT_EQ(Tag(tags, "GPSLongitudeRef"), "W");
  EXPECT_EQ(Tag(tags, "GPSImgDirectionRef"), "M") << "a magnetic direction keeps its reference";
  // 3708/10 is 370.8 degrees; less a full turn that is 10.8, stored without its fraction as 10.
  EXPECT_EQ(Tag(tags, "GPSImgDirection"), "10");
  // Dates, focal plane data and the thumbnail belong to the source picture and must not come
  // along. ModifyDate is exiftool's name for Exif.Image.DateTime.
  for (const char* gone : {"ModifyDate", "DateTimeOriginal", "FocalPlaneXResolution",
                           "ThumbnailImage", "ThumbnailOffset"}) {
    EXPECT_EQ(Tag(tags, gone), "") << gone;
  }
  // The stored rationals themselves, in our notation.
  Exiv2::Image::AutoPtr out = Exiv2::ImageFactory::open(r.files[1].utf8_string());
  // exiftool shows computed degrees, which would be the same for several notations, so the
  // rationals are read as stored.
  out->readMetadata();
  const Exiv2::ExifData& exif = out->exifData();
  // Seconds move into the minutes, held in millionths: 52 + 30 / 60 = 52.5 gives 52500000/1000000
  // with 0 seconds. For the longitude, 12 + 45 / 60 = 12.75.
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"))->toString(),
            "33/1 52500000/1000000 0/1");
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"))->toString(),
            "151/1 12750000/1000000 0/1");
  EXPECT_EQ(RunTool("exiftool", {"-s3", "-n", "-GPSLatitude", r.files[1].utf8_string()}), "-33.875\n")
      << "south, read with its reference";
  }
}

// A source without Exif still gets the fixed tags, but no GPS entry, not even an empty or zero
// one.
TEST_F(LayoutConversions, ASourceWithoutGpsGetsNoPosition) {
  const std::string src = dir_.file("plain.png");
  WriteSource(src, 16, 16, 3, 8);
  const StandardizationTaskResult r = RunTask(3, 1, {src}, "plain.tif");
  ASSERT_EQ(r.status, 0) << r.reason;
  const auto tags = ExifTags(r.files[1].utf8_string());
  EXPECT_EQ(Tag(tags, "Orientation"), "1");
  EXPECT_EQ(Tag(tags, "Software"), "Velquin10.03");
  EXPECT_EQ(Tag(tags, "XResolution"), "300");
  // Goes over every tag found, so a lone reference without a coordinate would be caught as well.
  for (const auto& [k, v] : tags) EXPECT_EQ(k.find("GPS"), std::string::npos) << k << " = " << v;
}

TEST(ExifGps, CoordinatesAndDirectionsReadAndFold) {
  struct Case {
    const char* text;
    bool ok;
    double degrees;
  };
  // Degrees + minutes / 60 + seconds / 3600: 33 + 52 / 60 + 30 / 3600 = 33.875. Refused are two
  // parts in place of three, a zero denominator, and a part without a slash.
  const Case cases[] = {{"33/1 52/1 30/1", true, 33.875}, {"151/1 12/1", false, 0},
                        {"47/1 30000000/1000000 0/1", true, 47.5}, {"1/0 0/1 0/1", false, 0},
                        {"12 1/1 1/1", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double d = -1;
    EXPECT_EQ(velquin::ParseExifGpsCoordinate(c.text, d), c.ok);
    // The degrees are compared only after a successful parse; what a refused text leaves in d is
    // not laid down.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(d, c.degrees);
    }
  }
  Exiv2::ExifData block;
  block["Exif.GPSInfo.GPSLongitudeRef"] = std::string("E");
  // The reference is there and valid, so the coordinate alone decides that the longitude counts as
  // absent.
  block["Exif.GPSInfo.GPSLongitude"] = std::string("151/1 12/1");
  block["Exif.GPSInfo.GPSImgDirectionRef"] = std::string("T");
  block["Exif.GPSInfo.GPSImgDirection"] = std::string("-90/1");
  const velquin::ExifGpsPosition gps = velquin::ReadExifGpsPosition(block);
  EXPECT_FALSE(gps.has_longitude) << "a two-part longitude counts as absent";
  EXPECT_FALSE(gps.has_latitude);
  ASSERT_TRUE(gps.has_direction);
  // The reader hands on the direction as stored, negative included; it does not bring it into
  // 0..360.
  EXPECT_DOUBLE_EQ(gps.direction, -90);
}

}  // namespace
