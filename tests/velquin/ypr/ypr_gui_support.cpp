/*
 * Puts a PanoContainer into a test frame, waits until it can draw, feeds it pixels and wheel
 * events and reads back what it shows. ShowAndRealise pumps events until the window, its GL
 * context and the geometry agree on the wanted size; MakeContainer calls it unless told not to.
 * ReadFrame does not draw, so callers render first. RecordOver points into the caller's vector,
 * which must stay alive and unresized while the record is used.
 */
#include "ypr_gui_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace VQ::Test::Ypr {

ShownContainer MakeContainer(const wxSize& client, bool show) {
  ShownContainer s;
  s.frame.reset(MakeTestFrame("Flat preview", client));
  const int attributes[] = {WX_GL_RGBA, 0};
  s.container = new PanoContainer(s.frame.get(), attributes, wxColour(218, 218, 218));
  s.container->UseStandardZoomPresets();
  if (show) {
    EXPECT_TRUE(ShowAndRealise(s, client));
  }
  return s;
}

bool ShowAndRealise(ShownContainer& s, const wxSize& client) {
  if (!ShowAndWait(s.frame.get())) return false;
  return PumpUntil([&] {
    return s.container->GetClientSize() == client && s.container->PrepareGL() &&
           s.container->geometry().clientWidth() == client.x &&
           s.container->geometry().clientHeight() == client.y;
  });
}

wxImage ReadFrame(PanoContainer* container) {
  const wxSize size = container->GetClientSize();
  if (!container->PrepareGL() || size.x <= 0 || size.y <= 0) return wxImage();
  glFinish();
  glReadBuffer(GL_FRONT);
  std::vector<std::uint8_t> rgb(std::size_t(size.x) * size.y * 3);
  // Rows are packed without padding. With the default alignment of 4, a width of 333 would take
  // 1000 bytes a row instead of 999 and overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  wxImage image(size.x, size.y, false);
  // GL delivers the bottom row first and wxImage wants the top row first, so the rows are copied
  // in reverse.
  for (int y = 0; y < size.y; ++y)
    std::copy_n(&rgb[std::size_t(size.y - 1 - y) * size.x * 3], size.x * 3,
                image.GetData() + std::size_t(y) * size.x * 3);
  return image;
}

wxColour At(const wxImage& frame, int x, int y) { return PixelAt(frame, x, y); }

std::vector<std::uint8_t> QuadrantPixels(int w, int h) {
  static const std::uint8_t kColours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  std::vector<std::uint8_t> out(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* c = kColours[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)];
      std::uint8_t* p = &out[(std::size_t(y) * w + x) * 4];
      p[0] = c[0];
      p[1] = c[1];
      p[2] = c[2];
      p[3] = 255;
    }
  return out;
}

GLTextureImage RecordOver(std::vector<std::uint8_t>& pixels, int w, int h) {
  GLTextureImage r;
  r.width = w;
  r.height = h;
  r.data = pixels.data();
  return r;
}

void SendWheel(wxWindow* window, const wxPoint& point, int rotation) {
  wxMouseEvent event(wxEVT_MOUSEWHEEL);
  event.SetPosition(point);
  event.SetEventObject(window);
  event.m_wheelRotation = rotation;
  event.m_wheelDelta = 120;
  // Sent through the front of the handler chain, so a handler pushed onto the window sees the
  // wheel first.
  window->GetEventHandler()->ProcessEvent(event);
}

}  // namespace VQ::Test::Ypr
