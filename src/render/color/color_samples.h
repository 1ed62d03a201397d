#pragma once
// Colour samples of photo pairs for the colour and exposure correction: grid samples in the
// overlap of two working-size photos, two RANSAC filters on their luminances, and the
// correspondences that the exposure fit reads.
//
// Luminance is Y = 0.299 R + 0.587 G + 0.114 B. The filters' thresholds are stated for 8-bit
// values and scaled by 2^(bits + 1) / 256 for 16-bit samples.
//
// Threads: every function works on its caller's data only. Each RANSAC trial reseeds a
// generator that lives in the call, so a filter's result depends on the samples alone, not on
// the thread or on other filters running at the same time.
#include <cstdint>
#include <string>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "panocoordstrans/panocoordstrans.h"

namespace VQ::Render {

class GainSolver;

// One sample of a photo pair.
struct ColorSample {
  int32_t imageA = 0;
  int32_t imageB = 0;
  float colorA[3] = {0, 0, 0};  // R, G, B of the first photo, raw values, later scaled by gains
  float colorB[3] = {0, 0, 0};
  // Relative to the overlap rectangle's top-left corner until filtered, then working-panorama
  // pixels.
  int32_t x = 0;
  int32_t y = 0;
};

// One colour match for the exposure fit.
struct ColorCorrespondence {
  int32_t imageA = 0;
  int32_t imageB = 0;
  float colorA[3] = {0, 0, 0};
  float colorB[3] = {0, 0, 0};
  float panoX = 0;
  float panoY = 0;
  float imageAX = 0;  // pixels from the first photo's top-left corner
  float imageAY = 0;
  float imageBX = 0;
  float imageBY = 0;
  float maxValue = 255.0f;  // 255 for every sample depth
  uint8_t flag = 0;
};

// A correspondence of the sample's photos and colours at panorama position (panoX, panoY); the
// photo positions are left 0.
ColorCorrespondence CorrespondenceOf(const ColorSample& sample, float panoX, float panoY);

// Trials of both filters: floor(ln(0.00999999) / ln(0.9975)) in single precision.
int RansacTrialCount();

// One-point RANSAC on Yb = r Ya (threshold 40 at 8 bits). False only for an empty list;
// otherwise the outliers are removed in place (possibly all samples; samples with a black first
// colour always stay). bits is 8 or 16 (std::invalid_argument otherwise).
bool FilterSamplesByRatio(std::vector<ColorSample>& samples, int bits);

// Two-point RANSAC on Yb = s Ya + o (threshold 20 at 8 bits); same contract.
bool FilterSamplesByLine(std::vector<ColorSample>& samples, int bits);

// What sampling one photo pair reads of the render job: the director's working-scale images,
// coverage masks and transforms of the two photos, their overlap rectangle and the source
// photo sizes. Every pointer must be set.
template <class T>
struct ColorPairSource {
  int32_t i = 0;  // photo indices, i < j
  int32_t j = 0;
  IntRect overlap;  // inclusive, working-panorama pixels
  const vigra::BasicImage<vigra::RGBValue<T>>* imageI = nullptr;
  const vigra::BasicImage<vigra::RGBValue<T>>* imageJ = nullptr;
  const vigra::BasicImage<T>* maskI = nullptr;  // full where the photo covers the pixel
  const vigra::BasicImage<T>* maskJ = nullptr;
  const ProjParams* transformI = nullptr;  // working panorama to photo
  const ProjParams* transformJ = nullptr;
  int32_t zoomedWidth = 800;
  int32_t zoomedHeight = 400;
  // Each photo's own size: a photo set may mix sizes and orientations.
  int32_t srcWidthI = 0;
  int32_t srcHeightI = 0;
  int32_t srcWidthJ = 0;
  int32_t srcHeightJ = 0;
};

// Samples the pair on a 6-pixel grid, filters by ratio, stores the pair's sample list in
// gainSolver's table at (i, j) and appends the samples that lie safely inside both photos to
// colorCorrespondences. False when the grid finds no sample or none survives the filter.
// The pair's info line goes to stdout, or into *line when given (pairs sampled side by side
// are printed in order by their caller). Different pairs may be sampled at the same time.
// Throws std::invalid_argument for missing inputs, indices outside the solver or i >= j, and
// std::out_of_range for an overlap rectangle outside the images or masks.
template <class T>
bool SampleColorPair(const ColorPairSource<T>& source, GainSolver& gainSolver,
                     std::vector<ColorCorrespondence>& colorCorrespondences,
                     std::string* line = nullptr);

extern template bool SampleColorPair<vigra::UInt8>(const ColorPairSource<vigra::UInt8>&,
                                                   GainSolver&,
                                                   std::vector<ColorCorrespondence>&,
                                                   std::string*);
extern template bool SampleColorPair<vigra::UInt16>(const ColorPairSource<vigra::UInt16>&,
                                                    GainSolver&,
                                                    std::vector<ColorCorrespondence>&,
                                                    std::string*);

}  // namespace VQ::Render
