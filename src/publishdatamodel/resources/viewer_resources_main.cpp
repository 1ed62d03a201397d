// Makes the Flash-side viewer resources of the application folder below the folder given:
// "resource" (the viewer, map and tool-bar SWFs, the default loading bar, the map images, the
// loading GIF) and "Libraries/Image/Control Button" (three state images per button kind).
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <string>

#include "publishdatamodel/resources/viewer_stubs.h"

namespace {

using VQ::ViewerStubs::StubSwf;
using VQ::ViewerStubs::SwfShape;
using VQ::ViewerStubs::WriteBytes;

bool MakeFolder(const std::string& path) {
  return wxFileName::Mkdir(wxString::FromUTF8(path.c_str()), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
}

// A filled square with a darker border and a lighter centre mark.
bool WriteButtonPng(const std::string& path, int width, int height, const unsigned char rgb[3],
                    double shade) {
  auto scaled = [shade](unsigned char v) {
    const double s = v * shade;
    return static_cast<unsigned char>(s > 255 ? 255 : s);
  };
  wxImage image(width, height);
  image.SetRGB(wxRect(0, 0, width, height), scaled(rgb[0] / 2), scaled(rgb[1] / 2),
               scaled(rgb[2] / 2));
  image.SetRGB(wxRect(1, 1, width - 2, height - 2), scaled(rgb[0]), scaled(rgb[1]),
               scaled(rgb[2]));
  image.SetRGB(wxRect(width / 3, height / 3, width - 2 * (width / 3), height - 2 * (height / 3)),
               255, 255, 255);
  return image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG);
}

struct Swf {
  const char* path;
  int width;
  int height;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  wxInitializer init;
  if (!init.IsOk()) return 1;
  wxImage::AddHandler(new wxPNGHandler);
  const std::string root = argv[1];
  const std::string res = root + "/resource";
  const std::string buttons = root + "/Libraries/Image/Control Button";
  bool ok = true;
  for (const std::string& d : {res + "/flash/toolbar", res + "/flash/loading", res + "/map",
                               res + "/html5", buttons}) {
    ok = MakeFolder(d) && ok;
  }
  const Swf swfs[] = {{"flash/flashviewerp.swf", 640, 480}, {"flash/map_google.swf", 400, 300},
                      {"flash/map_bing.swf", 400, 300},     {"flash/map_baidu.swf", 400, 300},
                      {"flash/toolbar/vqflashbar8-0.swf", 600, 40},
                      {"flash/loading/loading1.swf", 200, 8}};
  for (const Swf& s : swfs) {
    SwfShape shape;
    shape.width = s.width;
    shape.height = s.height;
    ok = WriteBytes(res + "/" + s.path, StubSwf(shape)) && ok;
  }
  const unsigned char map_rgb[3] = {200, 60, 50};
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    const double shade = 1.0 - 0.15 * i;
    ok = WriteButtonPng(res + "/map/map_close" + n + ".png", 16, 16, map_rgb, shade) && ok;
    ok = WriteButtonPng(res + "/map/map_marker" + n + ".png", 20, 32, map_rgb, shade) && ok;
  }
  ok = WriteBytes(res + "/html5/scene_loading.gif", VQ::ViewerStubs::LoadingGif(32, 32)) && ok;

  struct Kind {
    const char* name;
    unsigned char rgb[3];
  };
  const Kind kinds[] = {{"print", {70, 110, 170}}, {"email", {60, 140, 90}},
                        {"help", {150, 100, 40}},  {"start", {40, 130, 140}},
                        {"stop", {160, 60, 60}},   {"googlemap", {90, 90, 160}}};
  for (const Kind& k : kinds) {
    const std::string folder = buttons + "/" + k.name;
    ok = MakeFolder(folder) && ok;
    // 1 at rest, 2 under the mouse, 3 pressed.
    const double shades[3] = {1.0, 1.25, 0.75};
    for (int n = 1; n <= 3; ++n) {
      ok = WriteButtonPng(folder + "/" + k.name + std::to_string(n) + ".png", 32, 32, k.rgb,
                          shades[n - 1]) && ok;
    }
  }
  if (!ok) std::fprintf(stderr, "%s: could not write every resource below %s\n", argv[0],
                        root.c_str());
  return ok ? 0 : 1;
}
