#pragma once
// Files the publishing tests make: SWF headers with a known stage, PNG images of a known size,
// and a folder tree of viewer resources and button images set as the publish folders.
#include <string>

#include "support/temp_dir.h"

namespace PublishFixtures {

// An SWF file's first bytes: signature, version, FileLength, then the stage rectangle (0 to
// `xmax_twips`, 0 to `ymax_twips`, fields of `bits` bits), compressed with zlib after byte 8
// when `compressed`.
std::string SwfBytes(unsigned xmax_twips, unsigned ymax_twips, bool compressed,
                     unsigned bits = 16);

// A PNG image of `width` x `height`.
bool WritePng(const std::string& path, int width, int height);

// A temporary application folder: "resource" (map images of 16 x 16 and 20 x 32 pixels, the
// tool-bar SWF of 600 x 40) and "Control Button" with every kind's default images (24 x 24),
// set as the publish folders for the fixture's life. The output folder is "out".
class PublishTree {
 public:
  PublishTree();
  ~PublishTree();
  PublishTree(const PublishTree&) = delete;
  PublishTree& operator=(const PublishTree&) = delete;

  std::string resource() const { return dir_.file("resource"); }
  std::string buttons() const { return dir_.file("Control Button"); }
  std::string file(const std::string& name) const { return dir_.file(name); }

 private:
  VQ::Test::TempDir dir_;
};

}  // namespace PublishFixtures
