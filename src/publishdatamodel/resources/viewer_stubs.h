#pragma once
// Stand-ins for the viewer resources a tour carries, made by the build (and by the publishing
// tests): SWF files with the structure the engine reads and copies (header, stage rectangle,
// FileAttributes, DoABC tags with an empty ActionScript byte-code block, ShowFrame, End), and
// small images. No Flash player exists here; these stubs only have to be valid files.
//
// Threads: any thread.
#include <string>

namespace VQ::ViewerStubs {

struct SwfShape {
  int width = 640;   // stage, pixels
  int height = 480;
  bool compressed = true;  // "CWS", else "FWS"
  int doAbcTags = 1;
  bool endTag = true;
  int version = 10;
};

// The SWF file's bytes.
std::string StubSwf(const SwfShape& shape);

// A one-frame GIF of `width` x `height`: a light square with a darker one in its middle.
std::string LoadingGif(int width, int height);

// The whole content of `path`, replaced; false when it cannot be written.
bool WriteBytes(const std::string& path, const std::string& bytes);

}  // namespace VQ::ViewerStubs
