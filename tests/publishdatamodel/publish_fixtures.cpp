/*
 * Makes the input files the publishing tests work on. SwfBytes packs a stage rectangle bit by bit
 * behind an SWF header, WritePng saves an image of one colour, and the PublishTree constructor
 * uses both to fill a temporary folder before it points the process-wide publish folders at it.
 * The destructor clears those folders, so a tree has to be there before the settings under test
 * are built.
 */
#include "publish_fixtures.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <zlib.h>

#include <cstdlib>
#include <vector>

#include "publishdatamodel/publish_param.h"

namespace PublishFixtures {

namespace {

// Makes sure the image handlers are there before any test writes or reads an image.
class ImageHandlers : public ::testing::Environment {
 public:
  void SetUp() override { wxInitAllImageHandlers(); }
};
// Registered during static initialisation, before the tests start; GoogleTest takes ownership of
// the new object and deletes it.
const ::testing::Environment* const kImageHandlers =
    ::testing::AddGlobalTestEnvironment(new ImageHandlers);

// Appends the low `bits` bits of `value`, highest first, and moves `bit` on; a zero byte is added
// whenever `bit` enters a new one.
void PutBits(std::vector<unsigned char>& out, size_t& bit, unsigned value, unsigned bits) {
  for (unsigned i = 0; i < bits; ++i, ++bit) {
    if (bit / 8 >= out.size()) out.push_back(0);
    if ((value >> (bits - 1 - i)) & 1u) out[bit / 8] |= static_cast<unsigned char>(0x80 >> (bit % 8));
  }
}

}  // namespace

std::string SwfBytes(unsigned xmax_twips, unsigned ymax_twips, bool compressed, unsigned bits) {
  std::vector<unsigned char> body;
  size_t bit = 0;
  // With 16-bit fields the rectangle takes 5 + 4 x 16 = 69 bits, so 9 bytes; the 3 bits left over
  // stay zero and the frame rate starts on a byte boundary.
  PutBits(body, bit, bits, 5);
  for (unsigned v : {0u, xmax_twips, 0u, ymax_twips}) PutBits(body, bit, v, bits);
  // Frame rate, frame count and an End tag, as a real file goes on.
  for (unsigned char b : {0x00, 0x19, 0x01, 0x00, 0x00, 0x00}) body.push_back(b);
  // Counts the 8 header bytes and the body before compression, for CWS too: 8 + 15 = 23 with
  // 16-bit fields.
  const unsigned length = static_cast<unsigned>(8 + body.size());
  std::string out = compressed ? "CWS" : "FWS";
  out += static_cast<char>(10);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((length >> (8 * i)) & 0xFF);
  if (!compressed) return out + std::string(body.begin(), body.end());
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  std::vector<unsigned char> z(size);
  // On return `size` has changed from the room in the buffer to the bytes used, which is where the
  // result is cut.
  compress(z.data(), &size, body.data(), static_cast<uLong>(body.size()));
  return out + std::string(z.begin(), z.begin() + static_cast<long>(size));
}

bool WritePng(const std::string& path, int width, int height) {
  wxImage image(width, height);
  image.SetRGB(wxRect(0, 0, width, height), 40, 120, 200);
  return image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG);
}

PublishTree::PublishTree() {
  for (const char* d : {"resource/map", "resource/flash/toolbar", "resource/flash/loading", "out"}) {
    std::system(("mkdir -p '" + dir_.file(d) + "'").c_str());
  }
  for (int i = 0; i < 3; ++i) {
    WritePng(dir_.file("resource/map/map_close" + std::to_string(i) + ".png"), 16, 16);
    WritePng(dir_.file("resource/map/map_marker" + std::to_string(i) + ".png"), 20, 32);
  }
  VQ::Test::WriteFileText(dir_.file("resource/flash/toolbar/vqflashbar8-0.swf"),
                          SwfBytes(12000, 800, true));
  for (const char* kind : {"print", "email", "help", "start", "stop", "googlemap"}) {
    const std::string folder = dir_.file(std::string("Control Button/") + kind);
    std::system(("mkdir -p '" + folder + "'").c_str());
    for (int n = 1; n <= 3; ++n) {
      WritePng(folder + "/" + kind + std::to_string(n) + ".png", 24, 24);
    }
  }
  PublishFolders::SetViewerResourceDir(wxString::FromUTF8(resource().c_str()));
  PublishFolders::SetButtonImageDir(wxString::FromUTF8(buttons().c_str()));
  PublishFolders::SetDefaultOutputDir(wxString::FromUTF8(dir_.file("out").c_str()));
}

PublishTree::~PublishTree() {
  for (auto set : {&PublishFolders::SetViewerResourceDir, &PublishFolders::SetButtonImageDir,
                   &PublishFolders::SetDefaultOutputDir}) {
    set(wxString());
  }
}

}  // namespace PublishFixtures
