#pragma once
// Ceiling and floor patches on VIGRA images: the projection of a patch (RGB picture plus alpha,
// 0 transparent) onto the top or bottom of a panorama, and the paste of both into a copy of a
// panorama preview. Layouts: 0 spherical (W = 2H), 1 cube strip of six faces (left, front,
// right, back, ceiling, floor). Geometry in ceilfloor_geometry.h.
//
// Threads: plain functions and records of the caller's thread.
#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

struct CeilFloorPatchTask {
  typedef vigra::BasicImage<vigra::RGBValue<unsigned char>> RGBImage;
  typedef vigra::BasicImage<unsigned char> AlphaImage;

  int layout;       // 0 spherical, 1 cube strip
  int width;        // panorama width W
  int height;       // panorama height H
  int angle;        // degrees the patch covers around the pole
  bool ceiling;     // true for the zenith patch
  const RGBImage& source;
  const AlphaImage& sourceAlpha;  // the source's size; a point is taken where it is not 0
  RGBImage& output;               // resized by the projection
  AlphaImage& outputAlpha;
  int& placeX;  // panorama position of the output's upper-left pixel
  int& placeY;
  int outputWidth = 0;
  int outputHeight = 0;
  int sourceWidth = 0;
  int sourceHeight = 0;

  // ToSphereStrip for layout 0, ToCubeFace for layout 1; true.
  bool Run();
  // The band of n rows (W x n, placed at row 0 or H - n): output alpha 255 where a source point
  // landed; output images resized only when their size differs (black, alpha 0). True.
  bool ToSphereStrip();
  // The f x g face picture (output filled white on every call, alpha resized only when its size
  // differs) with a feathered rim when square; false for angle 0, outputs untouched. Prints
  // both sizes and the feather radius on standard output.
  bool ToCubeFace();
};

// Projects the patch for the layout and copies it into the panorama where its alpha is not 0.
// Nothing happens for an angle of 0 or less or a layout other than 0 and 1. Throws
// vigra::PreconditionViolation for an empty patch or panorama, an alpha image of another size
// and a placement outside the panorama.
void PasteCeilFloorPatch(const CeilFloorPatchTask::RGBImage& patch,
                         const CeilFloorPatchTask::AlphaImage& alpha, int angle, bool ceiling,
                         int layout, CeilFloorPatchTask::RGBImage& pano);
