#pragma once
// A shown frame whose client area is one viewer canvas, ready for GL (window realised).
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>

#include "support/gui.h"

namespace VQ::Test {

template <class Canvas>
struct CanvasFrame {
  WindowPtr<wxFrame> frame;
  Canvas* canvas = nullptr;
};

// `make` builds the canvas as the frame's only child, so it fills the client area.
template <class Canvas, class Make>
CanvasFrame<Canvas> ShowCanvas(const wxSize& client, Make make, bool show = true) {
  CanvasFrame<Canvas> out;
  out.frame.reset(MakeTestFrame("Viewer", client));
  out.canvas = make(out.frame.get());
  if (!show) return out;
  EXPECT_TRUE(ShowAndWait(out.frame.get()));
  EXPECT_TRUE(PumpUntil([&] {
    return out.canvas->GetClientSize() == client && out.canvas->MakeCurrent() &&
           out.canvas->GetClientWidth() == client.x && out.canvas->GetClientHeight() == client.y;
  })) << "the canvas never got its " << client.x << " x " << client.y << " window";
  return out;
}

}  // namespace VQ::Test
