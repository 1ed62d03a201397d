/*
 * Paints test panoramas whose colours encode direction, then checks a rendered frame against them.
 * The sphere is cut into cells of 10 by 10 degrees, 36 around and 18 from nadir to zenith, and the
 * generators give each pixel the colour of the cell it looks at. CheckFrame goes the other way: it
 * turns a screen pixel into world angles through the canvas's view matrix, decodes the colour
 * found there and compares cells. A second coding stores pixel coordinates, and the texture
 * readers expose what was uploaded to GL.
 */
#include "support/panoramas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace VQ::Test {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = 180.0 / kPi;

// std::fmod keeps the sign of its argument, so -30 stays -30 and needs the added turn to become
// 330.
double Wrap360(double a) {
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360.0 : a;
}

void Put(wxImage& image, int x, int y, const wxColour& c) {
  image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
}

}  // namespace

// The clamps catch both upper ends: an azimuth just below zero can round to 360.0 when wrapped,
// giving 36, and the zenith gives 180 / 10 = 18.
Cell CellOf(const ImageAngles& angles) {
  const int a = std::clamp(static_cast<int>(Wrap360(angles.a) / 10.0), 0, 35);
  const int e = std::clamp(static_cast<int>((angles.e + 90.0) / 10.0), 0, 17);
  return {a, e};
}

wxColour CellColour(const Cell& cell) {
  return wxColour(static_cast<unsigned char>(3 + 7 * cell.a),
                  static_cast<unsigned char>(3 + 14 * cell.e), 128);
}

// Tolerates small colour shifts from filtering: red may be off by 3 and green or blue by 6 before
// the cell changes or is refused. Black fails on blue alone, so such a background reads as no
// cell.
std::optional<Cell> DecodeCell(const wxColour& colour) {
  if (std::abs(int(colour.Blue()) - 128) > 6) return std::nullopt;
  const int a = static_cast<int>(std::lround((colour.Red() - 3) / 7.0));
  const int e = static_cast<int>(std::lround((colour.Green() - 3) / 14.0));
  if (a < 0 || a > 35 || e < 0 || e > 17) return std::nullopt;
  return Cell{a, e};
}

// Degrees of arc to the nearest cell border. Azimuth steps shrink with the cosine of the
// elevation: at a 13, e 65 the 3 degrees of azimuth count as about 1.27, which is less than the 5
// degrees of elevation left.
double CellEdgeDistance(const ImageAngles& angles) {
  const double a = Wrap360(angles.a);
  const double da = std::min(std::fmod(a, 10.0), 10.0 - std::fmod(a, 10.0)) *
                    std::max(std::cos(angles.e / kDeg), 0.05);
  const double e = angles.e + 90.0;
  const double de = std::min(std::fmod(e, 10.0), 10.0 - std::fmod(e, 10.0));
  return std::min(da, de);
}

// Azimuth 0 is +z and grows towards -x, so -x is 90, -z is 180 and +x is 270; +y is up. The vector
// need not be normalised, as both angles come from ratios.
ImageAngles AnglesOfWorld(double x, double y, double z) {
  return {Wrap360(std::atan2(-x, z) * kDeg), std::atan2(y, std::hypot(x, z)) * kDeg};
}

wxImage SpherePanorama(int width, int height, bool half) {
  wxImage image(width, height, false);
  // A half panorama spans azimuths 0 to 180 but still the full height from zenith to nadir.
  const double span = half ? 180.0 : 360.0;
  // The cell of a column and of a row are independent on an equirectangular image.
  std::vector<int> column_cell(width);
  for (int x = 0; x < width; ++x) column_cell[x] = CellOf({(x + 0.5) / width * span, 0.0}).a;
  unsigned char* out = image.GetData();
  for (int y = 0; y < height; ++y) {
    const int e = CellOf({0.0, 90.0 - (y + 0.5) / height * 180.0}).e;
    for (int x = 0; x < width; ++x, out += 3) {
      const wxColour c = CellColour({column_cell[x], e});
      out[0] = c.Red();
      out[1] = c.Green();
      out[2] = c.Blue();
    }
  }
  return image;
}

wxImage CylinderPanorama(int width, int height, double hfov) {
  wxImage image(width, height);
  // On a cylinder of radius 1 the image is hfov radians wide, and square pixels then fix its
  // height. A full turn at 2:1 gives a half height of 1.571, so it reaches about 57.5 degrees up
  // and down.
  const double half_height = height * (hfov / kDeg) / (2.0 * width);
  for (int y = 0; y < height; ++y) {
    const double h = half_height - (y + 0.5) / height * 2.0 * half_height;
    for (int x = 0; x < width; ++x) {
      const ImageAngles a{(x + 0.5) / width * hfov, std::atan(h) * kDeg};
      Put(image, x, y, CellColour(CellOf(a)));
    }
  }
  return image;
}

wxImage CubeStripPanorama(int face, bool stacked) {
  wxImage image(stacked ? face : 6 * face, stacked ? 6 * face : face);
  for (int f = 0; f < 6; ++f) {
    for (int v = 0; v < face; ++v) {
      for (int u = 0; u < face; ++u) {
        // The cube's face table: s along u, t along v, from -1 to 1.
        const double s = 2.0 * (u + 0.5) / face - 1.0, t = 1.0 - 2.0 * (v + 0.5) / face;
        double x = 0, y = 0, z = 0;
        // Faces 0 to 3 join into one band whose azimuth rises from left to right, starting at 135
        // degrees and centred on 180, 270, 0 and 90. Faces 4 and 5 are up and down. A changed sign
        // here mirrors or turns a face.
        switch (f) {
          case 0: x = s; y = t; z = -1; break;
          case 1: x = 1; y = t; z = s; break;
          case 2: x = -s; y = t; z = 1; break;
          case 3: x = -1; y = t; z = -s; break;
          case 4: x = s; y = 1; z = t; break;
          default: x = s; y = -1; z = -t; break;
        }
        const int px = stacked ? u : f * face + u, py = stacked ? f * face + v : v;
        Put(image, px, py, CellColour(CellOf(AnglesOfWorld(x, y, z))));
      }
    }
  }
  return image;
}

// Red and green hold the low eight bits of x and y, blue the next four of each, so coordinates are
// unique up to 4095. Pixel 300,700 becomes 44,188,33, which DecodeCoord turns back into 300,700.
// The bytes must come through unchanged, as a slip of one is another coordinate.
wxImage CodedImage(int width, int height) {
  wxImage image(width, height, false);
  unsigned char* out = image.GetData();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, out += 3) {
      out[0] = static_cast<unsigned char>(x & 255);
      out[1] = static_cast<unsigned char>(y & 255);
      out[2] = static_cast<unsigned char>(((x >> 8) & 15) | ((y >> 8) << 4));
    }
  }
  return image;
}

Coord DecodeCoord(const std::uint8_t* p) {
  return {p[0] | ((p[2] & 15) << 8), p[1] | ((p[2] >> 4) << 8)};
}

ImageAngles AnglesOfPixel(const VQ::PanoGLView::PanoCanvasBase& canvas, int x, int y) {
  const double w = canvas.GetClientWidth(), h = canvas.GetClientHeight();
  // The field of view is taken as vertical, in degrees; the aspect widens it for x. The ray goes
  // through the pixel's centre, with y flipped because window rows run downwards.
  const double tau = std::tan(canvas.GetFov() / 2.0 / kDeg);
  const double ex = (2.0 * (x + 0.5) / w - 1.0) * tau * canvas.GetAspect();
  const double ey = (1.0 - 2.0 * (y + 0.5) / h) * tau;
  // The world direction; a sphere's half turn is part of its model, not of the world.
  const auto d = VQ::PanoGLView::InverseTransformDirection(canvas.GetViewMatrix(), ex, ey, -1.0);
  return AnglesOfWorld(d[0], d[1], d[2]);
}

// Samples every step-th pixel, so step must be at least 1. A null `covered` means the panorama
// fills the frame; otherwise it decides per direction, with `context` handed through untouched.
FrameCheck CheckFrame(const wxImage& shot, const VQ::PanoGLView::PanoCanvasBase& canvas,
                      bool (*covered)(const ImageAngles&, const void*), const void* context,
                      int step, double margin) {
  FrameCheck check;
  for (int y = step / 2; y < shot.GetHeight(); y += step) {
    for (int x = step / 2; x < shot.GetWidth(); x += step) {
      const ImageAngles want = AnglesOfPixel(canvas, x, y);
      // Filtering blends neighbouring cells near a border, so those pixels are left out and not
      // counted. A wide margin can leave nothing sampled, so zero wrong pixels mean little without
      // a look at `sampled`.
      if (CellEdgeDistance(want) < margin) continue;
      const wxColour got(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y));
      const std::optional<Cell> cell = DecodeCell(got);
      const bool on = covered == nullptr || covered(want, context);
      ++check.sampled;
      // Off the panorama, a colour that decodes to any cell is an error.
      const bool right = on ? (cell && *cell == CellOf(want)) : !cell;
      if (!right) {
        if (check.wrong++ == 0) {
          char buf[200];
          std::snprintf(buf, sizeof buf,
                        "pixel %d,%d shows (%d,%d,%d), wants cell %d,%d (a %.2f, e %.2f)%s", x,
                        y, got.Red(), got.Green(), got.Blue(), CellOf(want).a, CellOf(want).e,
                        want.a, want.e, on ? "" : " off the panorama");
          check.first_wrong = buf;
        }
      }
    }
  }
  return check;
}

// Returns tightly packed RGB rows of level 0. On failure the result is empty and width and height
// keep their old values.
std::vector<std::uint8_t> ReadTexture(VQ::PanoGLView::PanoCanvasBase& canvas, std::size_t index,
                                      int* width, int* height) {
  std::vector<std::uint8_t> out;
  if (!canvas.MakeCurrent() || index >= canvas.GetTextures().size()) return out;
  glBindTexture(GL_TEXTURE_2D, canvas.GetTextures()[index]);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  out.resize(static_cast<std::size_t>(w) * h * 3);
  // The default alignment of 4 pads rows: a width of 5 would take 16 bytes instead of 15 and
  // overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, out.data());
  if (width) *width = w;
  if (height) *height = h;
  return out;
}

// Returns 0, which is no wrap mode, if the context or the index is unusable.
GLint TextureWrapS(VQ::PanoGLView::PanoCanvasBase& canvas, std::size_t index) {
  GLint wrap = 0;
  if (!canvas.MakeCurrent() || index >= canvas.GetTextures().size()) return wrap;
  glBindTexture(GL_TEXTURE_2D, canvas.GetTextures()[index]);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  return wrap;
}

}  // namespace VQ::Test
