#pragma once
// Haze removal by the dark-channel prior. The atmospheric light A and a transmission map t are
// estimated on a working copy whose longer side is 800 pixels (smaller pictures are enlarged),
// t is refined by a guided filter over integral images, and every pixel of a picture of any
// size is restored as J = (I - A) / max(t, t0) + A with t sampled bilinearly from the map.
// The left and right picture edges are neighbours (a 360-degree panorama); rows never wrap.
//
// Calling order: DehazeState::Init; dehazer_zoom (builds the working copy once, estimates A on
// its first run, recomputes the map for every degree); any number of applies; Release, then
// Init again to start over from another picture.
//
// Threads: a state has no lock. It is written on one thread (the preview's); jobs replay deep
// copies of it. The per-pixel steps run OpenMP loops inside; a cached image is used by the
// calling thread only.
#include <cstdint>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"

// Copy construction copies everything the state holds (the images and the histogram), so a
// copy stays valid whatever happens to the original.
struct DehazeState {
  typedef vigra::RGBValue<unsigned char> RGB8;

  vigra::BasicImage<RGB8> working;           // the source resampled to W x H
  vigra::BasicImage<unsigned char> minimum;  // min(R, G, B) per pixel of the working copy
  vigra::BasicImage<unsigned char> dark;     // the minimum image after the 6 x 6 minimum filter
  vigra::BasicImage<float> guide;            // luma / 255 of the working copy, in [0, 1]
  std::vector<std::uint32_t> histogram;      // 256 counters of the dark channel; empty before
  unsigned char atmosphere[3] = {0, 0, 0};   // A per channel
  unsigned char atmosphereLuma = 0;          // trunc(0.299 A0 + 0.587 A1 + 0.114 A2)
  // Work image 0 holds the transmission map (raw, then refined); 1 to 6 are the guided
  // filter's intermediates.
  vigra::BasicImage<float> work[7];
  bool hasWorkingCopy = false;
  std::int32_t runCount = 0;  // completed runs; A is estimated while it is 0
  std::int32_t width = 0;     // W, the working copy's size
  std::int32_t height = 0;    // H
  float t0 = 0.1f;            // lower bound of t in the restore
  bool wrap = true;           // left and right edges are neighbours

  // Clears every image and counter; t0 = 0.1, wrap on. Returns the state.
  static DehazeState& Init(DehazeState& state);
  // Frees the images and the histogram; Init must follow before the state is used again.
  static void Release(DehazeState& state);
  // One dehaze run on the working copy for `degree` (omega = degree / 100, any integer).
  static bool Compute(DehazeState& state, int degree);
};

// Builds the working copy from `source` (width x height pixels of 4 bytes; bytes 0..2 are the
// channels) when the state has none, then runs DehazeState::Compute. False for an empty
// source, with the state unchanged.
bool dehazer_zoom(const unsigned char* source, int width, int height, DehazeState& state,
                  int degree);

// Restores bytes 0..2 of every pixel of the preview buffer into `destination` (same size and
// layout); byte 3 of the destination is left as it is. False, writing nothing, when the state
// has no working copy.
bool ApplyDehaze(const unsigned char* source, int width, int height, const DehazeState& state,
                 unsigned char* destination);

// The restore on full-size cached panoramas; the destination has the source's size (prepared
// by the caller). False, writing nothing, without a working copy or when the sizes differ.
// 16-bit pictures use A x 257, the 16-bit value of the same light.
bool ApplyDehazeCachedRGB8(const vigra::CachedFileImage<vigra::RGBValue<unsigned char>>& source,
                           const DehazeState& state,
                           vigra::CachedFileImage<vigra::RGBValue<unsigned char>>& destination);
bool ApplyDehazeCachedRGB16(const vigra::CachedFileImage<vigra::RGBValue<unsigned short>>& source,
                            const DehazeState& state,
                            vigra::CachedFileImage<vigra::RGBValue<unsigned short>>& destination);

// Bilinear sample of one channel of an interleaved 8-bit picture at (x, y) >= 0, the
// neighbours clamped to the last column and row; trunc(min(value, 255)).
int SampleChannelBilinear(const unsigned char* pixels, int bytesPerPixel, int width, int height,
                          float x, float y, int channel);
// Bilinear sample of a float image at (x, y) >= 0, clamped like SampleChannelBilinear.
float SampleBilinearClamped(const vigra::BasicImage<float>& image, float x, float y);
