#pragma once
// Synthetic panoramas for the viewer tests and the benchmark: every direction carries the colour
// of its 10 x 10 degree cell (by angle from the image's left edge and by elevation), so a
// rendered pixel tells which direction it shows. Also an image whose pixels carry their own
// coordinates, and readers of the canvases' textures and frames. GUI thread.
#include <wx/colour.h>
#include <wx/image.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "panoglview/core/canvas_base.h"

namespace VQ::Test {

// Angle from the image's left edge (degrees, [0, 360)) and elevation (degrees, up positive).
struct ImageAngles {
  double a = 0.0;
  double e = 0.0;
};
struct Cell {
  int a = 0;  // 0..35
  int e = 0;  // 0..17 from the bottom
  bool operator==(const Cell& o) const { return a == o.a && e == o.e; }
};
Cell CellOf(const ImageAngles& angles);
wxColour CellColour(const Cell& cell);
// None for a colour no cell has (the black background).
std::optional<Cell> DecodeCell(const wxColour& colour);
// Degrees to the nearest cell edge in each direction (longitude scaled by the elevation).
double CellEdgeDistance(const ImageAngles& angles);

// The angles of a world direction as the canvases draw it.
ImageAngles AnglesOfWorld(double x, double y, double z);

// Panoramas whose every pixel has its direction's cell colour.
wxImage SpherePanorama(int width, int height, bool half = false);
wxImage CylinderPanorama(int width, int height, double hfov);
wxImage CubeStripPanorama(int face, bool stacked = false);

// Pixel (x, y) has R = x mod 256, G = y mod 256, B = x / 256 + 16 (y / 256) (x, y < 4096).
wxImage CodedImage(int width, int height);
struct Coord {
  int x, y;
};
Coord DecodeCoord(const std::uint8_t* rgb);

// The direction under the centre of client pixel (x, y), from the canvas's model-view matrix,
// field of view and aspect (as OpenGL projects).
ImageAngles AnglesOfPixel(const VQ::PanoGLView::PanoCanvasBase& canvas, int x, int y);

// Compares a picture of the canvas with the cells its view should show, pixel by pixel on a
// grid, away from cell edges. `covered` tells whether a direction lies on the panorama (else the
// background must show).
struct FrameCheck {
  int sampled = 0;
  int wrong = 0;
  std::string first_wrong;
};
FrameCheck CheckFrame(const wxImage& shot, const VQ::PanoGLView::PanoCanvasBase& canvas,
                      bool (*covered)(const ImageAngles&, const void* context),
                      const void* context = nullptr, int step = 6, double margin = 1.0);

// Texture `index` of the canvas as RGB bytes (the canvas's context is made current).
std::vector<std::uint8_t> ReadTexture(VQ::PanoGLView::PanoCanvasBase& canvas, std::size_t index,
                                      int* width, int* height);
GLint TextureWrapS(VQ::PanoGLView::PanoCanvasBase& canvas, std::size_t index);

}  // namespace VQ::Test
