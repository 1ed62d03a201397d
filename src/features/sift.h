#pragma once
// Difference-of-Gaussians SIFT: grey conversion (photos other than circular and drum fisheye
// scaled to 1024 pixels on the longer side), a scale space of three intervals per octave from
// sigma 1.6, refined extrema with contrast and edge rejection, one keypoint per dominant
// gradient orientation and a 4 x 4 x 8 descriptor.
//
// Every detection owns its working state, so detections may run on several threads at once;
// each one spreads its inner loops over OpenMP threads. Features are appended in a fixed
// order (octave, interval, row, column, orientation) that does not depend on the thread count.
#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "features/sift_feature.h"

namespace VQ::Features {

using RGB8Image = vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>;
using RGB16Image = vigra::BasicImage<vigra::RGBValue<vigra::UInt16>>;
using CachedRGB8Image = vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>;
using CachedRGB16Image = vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>;

constexpr int kSiftDescriptorLength = 128;
constexpr int kSiftLongSide = 1024;
// The scale space needs more than 12 rows and columns for its first octave.
constexpr int kSiftMinSide = 13;

// Detects the features of `source` and appends them to `features`. lensType is the photo's
// lens code (0 circular, 1 drum, 2 full-frame fisheye, 3 rectilinear). scratch receives the
// resized photo when one is needed. Always true; a photo too small for features
// (TooSmallForFeatures) gives none.
template <class Image, class Scratch>
bool DetectSiftFeatures(const Image& source, Scratch& scratch, std::vector<SiftFeature>& features,
                        unsigned lensType);
// The same with a scratch image of its own.
template <class Image>
bool DetectSiftFeatures(const Image& source, std::vector<SiftFeature>& features,
                        unsigned lensType);
// The same working in the images of `workspace`.
class SiftWorkspace;
template <class Image>
bool DetectSiftFeatures(const Image& source, std::vector<SiftFeature>& features,
                        unsigned lensType, SiftWorkspace& workspace);

// Size the detector works at for a W x H photo, and the factor from working pixels back to
// photo pixels (1 when no resize is made).
struct SiftWorkingSize {
  int width;
  int height;
  bool resize;
  float factor;
};
SiftWorkingSize ComputeSiftWorkingSize(int width, int height, unsigned lensType);

// True when a W x H photo can give no feature: a side of the photo, or of the size it is
// worked at, is shorter than kSiftMinSide. (Scaling a photo of a dozen pixels up to the
// working size would only find the blur of the scaling.)
bool TooSmallForFeatures(int width, int height, unsigned lensType);

// ---- The detector's single-channel stage, exposed for tests and benchmarks. ----

// A float image with rows padded to a multiple of 4 floats in a 128-byte aligned buffer.
struct alignas(16) SiftImage {
  int rows = 0;
  int cols = 0;
  float* pixels = nullptr;
  int stride = 0;  // floats per row

  SiftImage() = default;
  SiftImage(int rows, int cols);
  ~SiftImage();
  SiftImage(const SiftImage&) = delete;
  SiftImage& operator=(const SiftImage&) = delete;
  SiftImage(SiftImage&& o) noexcept;
  SiftImage& operator=(SiftImage&& o) noexcept;

  // Reuses the buffer for a size not larger than the allocated one.
  void Shrink(int rows, int cols);
  // The buffer and its size in bytes (null and 0 when there is none).
  std::pair<void*, std::size_t> Pages();
  float* Row(int r) { return pixels + static_cast<std::ptrdiff_t>(r) * stride; }
  const float* Row(int r) const { return pixels + static_cast<std::ptrdiff_t>(r) * stride; }
  float& At(int r, int c) { return Row(r)[c]; }
  float At(int r, int c) const { return Row(r)[c]; }

 private:
  std::size_t capacity_ = 0;  // floats
};

struct alignas(16) SiftKeypoint {
  float row = 0;          // grey-image pixels
  float col = 0;
  float scale = 0;        // grey-image pixels
  float orientation = 0;  // radians in [-pi, pi]
  float descriptor[kSiftDescriptorLength];
};

// The images a detection works in, kept from one detection to the next: a run of detections
// then has their memory mapped and cleared by the system once, not for every photo. A buffer
// handed back keeps its size and what it held: a detection writes every pixel it uses before
// it reads it (the padding at the ends of rows aside, whose values reach no result). One
// detection at a time.
class SiftWorkspace {
 public:
  static constexpr int kImages = 12;  // the grey image, scale space and work image
  SiftWorkspace() = default;
  // The images' pages go back side by side: the last workspaces are dropped as the last
  // photos finish, while the other threads wait.
  ~SiftWorkspace();
  SiftWorkspace(const SiftWorkspace&) = delete;
  SiftWorkspace& operator=(const SiftWorkspace&) = delete;
  // Image `i`, empty when none was handed back yet.
  SiftImage Take(int i);
  void GiveBack(int i, SiftImage&& image);
  std::vector<unsigned char> TakeFlags();
  void GiveBackFlags(std::vector<unsigned char>&& flags);
  // A resize's column pass of one colour band.
  std::vector<double> TakeColumns();
  void GiveBackColumns(std::vector<double>&& columns);
  // The photo resized to the working size, and the photo itself for a caller that decodes it
  // into memory, one of each for 8- and 16-bit samples: sized and filled by whoever uses them.
  template <class Pixel>
  vigra::BasicImage<Pixel>& Resized() {
    return std::get<vigra::BasicImage<Pixel>>(resized_);
  }
  template <class Pixel>
  vigra::BasicImage<Pixel>& Photo() {
    return std::get<vigra::BasicImage<Pixel>>(photos_);
  }

 private:
  using Rgb8Image = vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>;
  using Rgb16Image = vigra::BasicImage<vigra::RGBValue<vigra::UInt16>>;
  SiftImage images_[kImages];
  std::vector<unsigned char> flags_;
  std::vector<double> columns_;
  std::tuple<Rgb8Image, Rgb16Image> resized_, photos_;
};

// Keypoints of a grey image (values 0..1); the second form takes the image over as the
// detection's first level instead of copying it, the third also takes its other images from
// `workspace` (and hands them and the grey image back there).
std::vector<SiftKeypoint> DetectSiftKeypoints(const SiftImage& grey, unsigned lensType);
std::vector<SiftKeypoint> DetectSiftKeypoints(SiftImage&& grey, unsigned lensType);
std::vector<SiftKeypoint> DetectSiftKeypoints(SiftImage&& grey, unsigned lensType,
                                              SiftWorkspace& workspace);

// Gaussian blur with edge replication; destination may be the source. Kernel width
// max(3, trunc(8 sigma + 1)), made odd.
void BlurSiftImage(SiftImage& destination, const SiftImage& source, float sigma);
// The normalised kernel BlurSiftImage uses.
std::vector<float> SiftGaussianKernel(float sigma);

// Turns keypoints into feature records (positions times factor, descriptors times 255),
// dropping keypoints whose descriptor is not finite.
void AppendSiftFeatures(const std::vector<SiftKeypoint>& keypoints, float factor,
                        std::vector<SiftFeature>& features);

// ---- Instances ----
#define VQ_SIFT_EXTERN(Image, Scratch)                                                         \
  extern template bool DetectSiftFeatures<Image, Scratch>(const Image&, Scratch&,              \
                                                          std::vector<SiftFeature>&, unsigned); \
  extern template bool DetectSiftFeatures<Image>(const Image&, std::vector<SiftFeature>&, unsigned); \
  extern template bool DetectSiftFeatures<Image>(const Image&, std::vector<SiftFeature>&, unsigned, \
                                                 SiftWorkspace&);
VQ_SIFT_EXTERN(RGB8Image, RGB8Image)
VQ_SIFT_EXTERN(CachedRGB8Image, RGB8Image)
VQ_SIFT_EXTERN(RGB16Image, RGB16Image)
VQ_SIFT_EXTERN(CachedRGB16Image, RGB16Image)
#undef VQ_SIFT_EXTERN

}  // namespace VQ::Features
