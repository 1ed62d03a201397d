#pragma once
// The full-size yaw/pitch/roll step: a whole spherical panorama held in a cached image of 8-
// or 16-bit RGB, turned by the rule of the preview (pano_rotation_rule.h) into a second cached
// image. The caller passes R = M^-1 of the edit matrix M, rotates into a fresh image and then
// swaps it into the source.
//
// A destination of another size is first resized to the source's and filled with black (also
// when the source is then refused). False unless width = 2 x height, or without a matrix.
// Rows in order, columns in order, through the cached images' pixel access, with the in-place
// progress text on standard output.
//
// Threads: the calling job's thread uses the two images; nothing else may touch them meanwhile.
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"

bool RotateSphericalPanoRGB8(const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>& source,
                             vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>& destination,
                             const float matrix[9]);
bool RotateSphericalPanoRGB16(const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>& source,
                              vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>& destination,
                              const float matrix[9]);
