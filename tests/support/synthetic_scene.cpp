/*
 * Builds a random but repeatable 360 degree picture and takes photos of it with simulated cameras,
 * so that tests know where each photo pixel lies in the world. The constructor paints noise and
 * then soft blobs into a float buffer and rounds it to 8 bits once at the end. RenderPhoto and
 * PhotoToWorld set up the projection in the same way from the same camera and world parameters,
 * and their agreement rests on that. The two save functions write a photo in 8 or 16 bits and
 * report failure through their result.
 */
#include "support/synthetic_scene.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <vigra/impex.hxx>

#include "panocoordstrans/panocoordstrans.h"
#include "render/projection/sampler.h"

namespace VQ::Test {

namespace {

struct Float3 {
  float c[3] = {0, 0, 0};
};

// Colour noise of `cells_x` x `cells_y` random values, smoothly interpolated and wrapped in x.
void AddNoise(std::vector<Float3>& buf, int W, int H, int cells_x, int cells_y, float amplitude,
              std::mt19937& gen) {
  // The values lie within plus or minus `amplitude`, and blending keeps them there. The noise is
  // added to what `buf` already holds, so several calls stack up.
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  // One row more than `cells_y`, because the lowest cells also need grid points on their bottom
  // edge. Columns need no extra one, as the last cell takes column 0 as its right side.
  std::vector<Float3> grid(static_cast<size_t>(cells_x) * (cells_y + 1));
  for (Float3& g : grid)
    for (float& c : g.c) c = u(gen) * amplitude;
  auto at = [&](int gx, int gy) -> const Float3& {
    // The second `+ cells_x` brings a negative remainder back into range.
    gx = ((gx % cells_x) + cells_x) % cells_x;
    gy = std::min(std::max(gy, 0), cells_y);
    return grid[static_cast<size_t>(gy) * cells_x + gx];
  };
  for (int y = 0; y < H; ++y) {
    // With H = 2048 and 32 cells a cell is 64 rows high, so y = 2016 gives fy = 31.5, row 31 and
    // ty = 0.5.
    const float fy = static_cast<float>(y) * cells_y / H;
    const int gy = static_cast<int>(fy);
    float ty = fy - gy;
    // This curve is flat at 0 and 1, so neighbouring cells join without a visible crease; 0.25
    // becomes 0.15625.
    ty = ty * ty * (3 - 2 * ty);
    for (int x = 0; x < W; ++x) {
      const float fx = static_cast<float>(x) * cells_x / W;
      const int gx = static_cast<int>(fx);
      float tx = fx - gx;
      tx = tx * tx * (3 - 2 * tx);
      Float3& p = buf[static_cast<size_t>(y) * W + x];
      const Float3 &a = at(gx, gy), &b = at(gx + 1, gy), &c = at(gx, gy + 1),
                   &d = at(gx + 1, gy + 1);
      for (int k = 0; k < 3; ++k) {
        const float top = a.c[k] * (1 - tx) + b.c[k] * tx;
        const float bottom = c.c[k] * (1 - tx) + d.c[k] * tx;
        p.c[k] += top * (1 - ty) + bottom * ty;
      }
    }
  }
}

// Makes the projection parameters of a scene camera. Each camera gets the same radial
// coefficients, so scenes differ in lens type, size, field of view, angles and circle only.
ImageParams CameraParams(const SceneCamera& cam) {
  ImageParams p;
  p.type = cam.lens;
  p.SetSize(static_cast<uint32_t>(cam.width), static_cast<uint32_t>(cam.height));
  p.hfov = cam.hfov;
  p.yaw = cam.yaw;
  p.pitch = cam.pitch;
  p.roll = cam.roll;
  const double k[4] = {1, 0, 0, 0};
  p.SetRadial(k, 4);
  // A radius of zero or less selects the largest circle that fits the picture, such as 300 for 800
  // x 600.
  const double r = cam.circle_radius > 0 ? cam.circle_radius : std::min(cam.width, cam.height) / 2.0;
  p.circle_radius2 = r * r;
  // Pixel centres have whole coordinates, so the middle of 800 columns is 399.5, halfway between
  // columns 399 and 400.
  p.circle_cx = cam.width / 2.0 - 0.5;
  p.circle_cy = cam.height / 2.0 - 0.5;
  return p;
}

ImageParams WorldParams(const SyntheticWorld& world) {
  ImageParams p;
  p.type = VQ::Camera::kEquirectangular;
  p.hfov = 360.0;
  p.SetSize(static_cast<uint32_t>(world.image().width()),
            static_cast<uint32_t>(world.image().height()));
  return p;
}

}  // namespace

// The seed fixes the picture: one generator feeds both noise layers and then the blobs, so a draw
// added, removed or moved changes everything drawn after it.
SyntheticWorld::SyntheticWorld(int W, int H, uint32_t seed, int blobs) : image_(W, H) {
  std::mt19937 gen(seed);
  std::vector<Float3> buf(static_cast<size_t>(W) * H);
  for (Float3& p : buf)
    for (float& c : p.c) c = 128.0f;
  // Around the base of 128 the two layers stay within 75 levels, so the values run from 53 to 203
  // before the blobs.
  AddNoise(buf, W, H, 64, 32, 50.0f, gen);
  AddNoise(buf, W, H, 512, 256, 25.0f, gen);

  // Sizes are drawn on a log scale, so small blobs are as frequent as large ones per doubling of
  // sigma.
  std::uniform_real_distribution<double> ux(0.0, W), uy(0.0, H), ulog(std::log(2.0), std::log(45.0));
  std::uniform_real_distribution<float> ucol(0.0f, 255.0f), ualpha(0.5f, 1.0f);
  for (int b = 0; b < blobs; ++b) {
    const double cx = ux(gen), cy = uy(gen), sigma = std::exp(ulog(gen));
    const float colour[3] = {ucol(gen), ucol(gen), ucol(gen)};
    const float alpha = ualpha(gen);
    // A blob is painted three sigmas to each side; sigma 10 gives 30 pixels.
    const int reach = static_cast<int>(std::ceil(3.0 * sigma));
    const double inv = 1.0 / (2.0 * sigma * sigma);
    for (int y = std::max(0, static_cast<int>(cy) - reach);
         y <= std::min(H - 1, static_cast<int>(cy) + reach); ++y) {
      for (int dx = -reach; dx <= reach; ++dx) {
        const int xi = static_cast<int>(cx) + dx;
        // The distance uses the unwrapped column, while only the buffer index below wraps. A blob
        // at the right edge therefore goes on at the left edge with its shape intact.
        const double ddx = xi - cx, ddy = y - cy;
        const float g = static_cast<float>(std::exp(-(ddx * ddx + ddy * ddy) * inv)) * alpha;
        // A weight this small moves a channel by about one level at most. It mainly skips the
        // corners of the square.
        if (g < 0.004f) continue;
        Float3& p = buf[static_cast<size_t>(y) * W + ((xi % W) + W) % W];
        for (int k = 0; k < 3; ++k) p.c[k] = p.c[k] * (1 - g) + colour[k] * g;
      }
    }
  }
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const Float3& p = buf[static_cast<size_t>(y) * W + x];
      auto q = [](float v) {
        // Clamping comes before the 0.5 for rounding, so 255 becomes 255.5 and is cut to 255
        // instead of overflowing the byte.
        return static_cast<vigra::UInt8>(std::min(255.0f, std::max(0.0f, v)) + 0.5f);
      };
      image_(x, y) = vigra::RGBValue<vigra::UInt8>(q(p.c[0]), q(p.c[1]), q(p.c[2]));
    }
  }
}

const SyntheticWorld& DefaultWorld() {
  // Built on the first call and then shared by later callers for the rest of the program.
  static const SyntheticWorld world(4096, 2048, 1u);
  return world;
}

// Gives the world position that a photo pixel shows. It neither tests the image circle nor wraps
// `wx`, as RenderPhoto does. When the projection refuses the point, `wx` and `wy` are left
// untouched.
bool PhotoToWorld(const SyntheticWorld& world, const SceneCamera& camera, double px, double py,
                  double& wx, double& wy) {
  const ImageParams im = CameraParams(camera);
  ProjParams proj;
  WorldParams(world).InitProjParams(im, proj, 1);
  double x, y;
  if (!proj.ImageToPano(px - im.circle_cx, py - im.circle_cy, x, y)) return false;
  const int W = world.image().width(), H = world.image().height();
  // The projection counts from the picture's centre, so x = 0 lands on 2047.5 in a world 4096
  // wide.
  wx = x + W / 2.0 - 0.5;
  wy = y + H / 2.0 - 0.5;
  return std::isfinite(wx) && std::isfinite(wy);
}

SceneImage8 RenderPhoto(const SyntheticWorld& world, const SceneCamera& camera) {
  // Starts black, and each pixel skipped below stays so.
  SceneImage8 photo(camera.width, camera.height, vigra::RGBValue<vigra::UInt8>(0, 0, 0));
  const ImageParams im = CameraParams(camera);
  ProjParams proj;
  WorldParams(world).InitProjParams(im, proj, 1);
  const SceneImage8& src = world.image();
  const int W = src.width(), H = src.height();
  const bool circle = camera.lens == 0 || camera.lens == 1;
#pragma omp parallel for schedule(dynamic, 8)
  // Each pass writes only its own row of `photo`, so the threads need no lock.
  for (int py = 0; py < camera.height; ++py) {
    for (int px = 0; px < camera.width; ++px) {
      const double sx = px - im.circle_cx, sy = py - im.circle_cy;
      if (circle && sx * sx + sy * sy > im.circle_radius2) continue;
      double x, y;
      if (!proj.ImageToPano(sx, sy, x, y)) continue;
      double wx = x + W / 2.0 - 0.5, wy = y + H / 2.0 - 0.5;
      if (!std::isfinite(wx) || !std::isfinite(wy)) continue;
      // Longitude wraps: -0.5 turns into 4095.5 in a world 4096 wide. Latitude has no such wrap
      // and `wy` goes on as it is.
      wx = std::fmod(wx, static_cast<double>(W));
      if (wx < 0) wx += W;
      photo(px, py) = SampleBilinearRGB(src.upperLeft(), src.lowerRight(), src.accessor(), wx,
                                        wy, 1.0f, 1.0f, 1.0f);
    }
  }
  return photo;
}

bool SavePhoto(const SceneImage8& photo, const std::string& path) {
  try {
    vigra::ImageExportInfo info(path.c_str());
    // The test is case sensitive and needs a name before the ending; other paths keep the
    // library's default compression.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0)
      info.setCompression("JPEG QUALITY=95");
    vigra::exportImage(vigra::srcImageRange(photo), info);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool SavePhoto16(const SceneImage8& photo, const std::string& path) {
  SceneImage16 wide(photo.width(), photo.height());
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x) {
      const auto& p = photo(x, y);
      // Multiplying by 257 repeats the byte in both halves, so 0 stays 0, 200 becomes 51400 and
      // 255 becomes 65535, the full 16 bit range.
      wide(x, y) = vigra::RGBValue<vigra::UInt16>(p[0] * 257, p[1] * 257, p[2] * 257);
    }
  try {
    vigra::ImageExportInfo info(path.c_str());
    info.setPixelType("UINT16");
    vigra::exportImage(vigra::srcImageRange(wide), info);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace VQ::Test
