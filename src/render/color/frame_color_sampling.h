#pragma once
// Colour correspondences of a whole set of photos already projected into one panorama frame as
// 8-bit RGBA images (alpha 255 where the photo covers the pixel), for the exposure fit: the
// frames are scaled so that their longer side is 800 pixels, every pair's common box is found,
// each overlapping pair is sampled on a grid and optionally filtered by the ratio RANSAC, and
// the correspondences are appended in full-resolution panorama coordinates.
//
// A frame is W x H pixels of R, G, B, A bytes, row-major; frame i is photo i. Rectangles are
// {x0, y0, x1, y1}, inclusive; a pair without a common covered pixel has {W + 1, H + 1, -1, -1}.
// Lines printed per pair: "\t\t[info] --- sample ccpts in overlap[%d,%d],[%d,%d]-[%d,%d]\n",
// "\t\t[info] --- %d CC pts\n" and with the filter "\t\t[info] --- %d RANSAC CC pts\n".
//
// Threads: the calling thread; the frames are scaled on OpenMP threads, the results do not
// depend on their number.
#include <cstdint>
#include <vector>

#include "panocoordstrans/panocoordstrans.h"
#include "render/color/color_samples.h"

namespace VQ::Render {

// Appends the correspondences of every pair whose common box is more than one pixel wide and
// high (existing entries stay). std::invalid_argument for a missing frame or an empty size.
void SampleColorCorrespondences(const std::vector<const std::uint8_t*>& frames, int width,
                                int height, std::vector<ColorCorrespondence>& out,
                                bool useRansac);

// Samples frames a and b (photos indexA, indexB) over their common box on a grid of
// max(10, min(w, h) / 20) pixels, 3 pixels in from each side, where both are covered; panoX and
// panoY are the working positions divided by `scale`. False when no sample is taken or the
// filter leaves none; true when correspondences were appended.
bool SampleOverlapPairRGBA(const std::uint8_t* frameA, const std::uint8_t* frameB, int width,
                           int height, const IntRect& box, int indexA, int indexB,
                           std::vector<ColorCorrespondence>& out, float scale, bool useRansac);

// rects := the n x n common boxes of the frames' covered pixels (entry i n + j for the pair;
// the diagonal stays empty).
void ComputeOverlapRects(const std::vector<const std::uint8_t*>& frames, int width, int height,
                         std::vector<IntRect>& rects);

}  // namespace VQ::Render
