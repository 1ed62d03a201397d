#pragma once
// What a window onto the colour-coded cube should show, worked out from the view alone and
// checked against the cube faces' own geometry (SphereToCubicGeometry::FacePixelToSphere), so
// the viewer's face orientation is held to the one the faces are cut with.
#include <optional>
#include <string>

#include "support/headless_browser.h"

namespace Html5ViewerTest {

struct CubeView {
  double pan = 0;    // degrees, growing to the right; 0 at the panorama's middle
  double tilt = 0;   // degrees, growing upward
  double vfov = 90;  // vertical field of view, degrees
  int width = 400;   // window, pixels
  int height = 300;
};

struct CubePoint {
  int face = 0;          // 0 front, 1 right, 2 back, 3 left, 4 top, 5 bottom
  double fx = 0, fy = 0; // 0..1 from the face's top-left corner
};

// The face point seen at the centre of window pixel (x, y). Throws std::logic_error when the
// point's direction and the cube geometry's sphere position of it disagree.
CubePoint PointAt(const CubeView& view, int x, int y);

// The colour expected at window pixel (x, y), or nothing when the point lies within `margin`
// (face units) of a face edge or of the marker's edges, where filtering mixes colours.
std::optional<VQ::Test::Rgb> ExpectedColour(const CubeView& view, int x, int y,
                                            double margin = 0.03);

// The tool bar's place over the scene (with a margin), at the bottom in the middle.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // right and bottom excluded
  bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};
Box ToolbarBox(const CubeView& view);

// Compares a grid of `columns` x `rows` points of the picture with what the view shows,
// leaving out the tool bar; the mismatches, one a line ("" when all agree). `faces_seen` gets
// a bit per face met.
std::string CompareGrid(const VQ::Test::Picture& picture, const CubeView& view, int columns,
                        int rows, int tolerance, unsigned* faces_seen = nullptr);

}  // namespace Html5ViewerTest
