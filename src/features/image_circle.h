#pragma once
// Image-circle search of circular and drum fisheye photos: edges of the bright disc found on
// scan lines of a small grey copy, a circle fitted per edge layer by RANSAC and judged by how
// dark and even a thin ring outside it is. Always delivers a circle: without one, the image
// centre and 0.99 x half the longer side.
//
// Instances: cached RGB images of 8-bit and 16-bit samples. Threads: the cached image is used
// by the calling thread only; a few loops run OpenMP threads; no shared state.
#include <vector>

#include "cached_file_image/cachedfileimage.h"

namespace VQ::Features {

// Centre (x, y) and radius in source pixels. Always true; a source whose shorter side is 12
// pixels or less, or whose longer side is more than 16 times the shorter, gets the fallback
// circle without a search.
template <class Pixel>
bool SearchImageCircle(const vigra::CachedFileImage<Pixel>& image, int centre[2], double& radius);

namespace circle_detail {

struct Point {
  int x, y;
};
struct Circle {
  float x = 0, y = 0, r = 0;
};

// Working image size for a W x H photo and the scale c (source pixels per working pixel).
struct WorkingSize {
  int w, h;
  float c;
};
WorkingSize CircleWorkingSize(int W, int H);

// Source-pixel result of a circle found in working pixels times c, with the 5-pixel margin.
void CircleResult(const Circle& scaled, int centre[2], double& radius);

// Circle through three points; centre (0, 0) and radius 0 for a clockwise or straight triple.
Circle CircleThroughPoints(const Point p[3]);

// Mean times standard deviation of the grey values on the ring of radius r + extra.
float RingScore(const std::vector<unsigned char>& grey, int w, int h, float cx, float cy, float r,
                float extra);

// In-place inverse of a 3 x 3 matrix; false when it is (nearly) singular.
bool InvertMatrix3(float m[3][3]);

void PrepareCircleSearchImage(std::vector<unsigned char>& grey, int w, int h);
void CollectCircleEdges(const std::vector<unsigned char>& grey, int w, int h,
                        std::vector<std::vector<Point>>& layers,
                        std::vector<std::vector<Point>>& filtered);
// Fits one layer; the circle comes back multiplied by c, the score in working units.
void FitLayerCircle(const std::vector<Point>& points, std::vector<Point>& inliers,
                    const std::vector<unsigned char>& grey, int w, int h, int base, float c,
                    Circle& circle, float& score);
bool ChooseCircleLayer(const std::vector<std::vector<Point>>& filtered, std::vector<Point>& points,
                       std::vector<Point>& inliers, const std::vector<unsigned char>& grey, int w,
                       int h, int base, float c, Circle& circle);

}  // namespace circle_detail

extern template bool SearchImageCircle<vigra::RGBValue<vigra::UInt8>>(
    const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>&, int[2], double&);
extern template bool SearchImageCircle<vigra::RGBValue<vigra::UInt16>>(
    const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>&, int[2], double&);

}  // namespace VQ::Features
