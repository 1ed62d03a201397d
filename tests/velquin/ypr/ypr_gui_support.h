#pragma once
// The flat preview in a plain test frame under Xvfb: the container as the frame's only child,
// shown and realised, frames read back with glReadPixels, synthetic pointer and wheel events,
// and test panoramas with one colour per quadrant.
#include <wx/frame.h>
#include <wx/image.h>

#include <cstdint>
#include <vector>

#include "support/gui.h"
#include "velquin/ypr/pano_container.h"

namespace VQ::Test::Ypr {

using bn_panostitch::common_gui::GLTextureImage;
using bn_panostitch::common_gui::PanoContainer;

struct ShownContainer {
  WindowPtr<wxFrame> frame;
  PanoContainer* container = nullptr;
};

// A frame whose client area is a container made as the panel makes it (RGBA attribute only,
// background (218, 218, 218), standard presets); shown and realised unless `show` is false.
ShownContainer MakeContainer(const wxSize& client, bool show = true);
// Shows a frame made with show = false and waits for the container's window.
bool ShowAndRealise(ShownContainer& s, const wxSize& client);

// What the container's window holds now (front buffer), top row first.
wxImage ReadFrame(PanoContainer* container);
wxColour At(const wxImage& frame, int x, int y);

// A w x h RGBA picture: red top left, green top right, blue bottom left, yellow bottom right.
std::vector<std::uint8_t> QuadrantPixels(int w, int h);
// A record over `pixels` (not owned).
GLTextureImage RecordOver(std::vector<std::uint8_t>& pixels, int w, int h);

void SendWheel(wxWindow* window, const wxPoint& point, int rotation);

}  // namespace VQ::Test::Ypr
