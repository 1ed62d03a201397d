#pragma once
// First estimate of a photo's lens from its Exif data and the camera database "lens.xml":
// lens type (0 circular fisheye, 1 drum fisheye, 2 full-frame fisheye, 3 normal), fields of
// view and, when calibrated, radial distortion coefficients.
//
// "lens.xml": <lensdatabase><cameras><camera cropfactor="1.5"><exif make=".." model=".."/>
// <calibration><distortion focal="10.5" a=".." b=".." c=".."/></calibration></camera>
// </cameras></lensdatabase>.
//
// A camera the database does not know gets its crop factor from the 35 mm equivalent focal
// length of its Exif data, when the photo carries one.
//
// Messages go to standard output. Threads: estimates may run on several threads at once, each
// image used by one thread; they share the parsed database.
#include <memory>
#include <string>

#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"

class TiXmlDocument;

namespace VQ::LensDb {

// Why an estimate found no lens.
enum class LensMiss {
  kNone,
  kNoExif,          // the file carries no Exif data the metadata library can read
  kNoFocalLength,   // the Exif data gives no positive focal length
  kUnknownCamera,   // the database does not know the camera and no 35 mm equivalent helps
  kNoDatabase,      // the database cannot be read, and no 35 mm equivalent helps
};

struct LensEstimate {
  double hfov = 0;
  double vfov = 0;
  double focal_length = 0;  // millimetres, from Exif
  int lens_type = 3;
  int orientation = 1;
  float f_number = 0;
  float exposure_time = 0;  // seconds
  int iso = 0;
  double a = 0, b = 0, c = 0;  // radial distortion from the database; 0 when none
  // When the estimate fails: why, and the camera the Exif data names ("" when none).
  LensMiss miss = LensMiss::kNone;
  std::string camera;
};

// What the estimate reads from a photo's Exif data.
struct ExifLensData {
  std::string make, model;
  double focal = 0;    // millimetres; 0 when absent
  double focal35 = 0;  // the 35 mm equivalent ("FocalLengthIn35mmFilm"); 0 when absent
  int orientation = 1;
  float fNumber = 0, exposureTime = 0;
  int iso = 0;
};

struct LensCalibration {
  double focal = 0;
  double a = 0, b = 0, c = 0;
};

using CachedView8 = vigra::CachedImageView<vigra::RGBValue<vigra::UInt8>>;
using CachedView16 = vigra::CachedImageView<vigra::RGBValue<vigra::UInt16>>;

// True when the camera is in the database and the focal length is positive. upperLeft and
// lowerRight delimit the whole image.
template <class Iter>
bool EstimateLensFromExif(Iter upperLeft, Iter lowerRight, const std::string& imagePath,
                          const std::string& lensDatabasePath, LensEstimate& estimate);
// Whole-image forms.
template <class Pixel>
bool EstimateLensFromExif(const vigra::CachedFileImage<Pixel>& image, const std::string& imagePath,
                          const std::string& lensDatabasePath, LensEstimate& estimate) {
  return EstimateLensFromExif(image.upperLeft(), image.lowerRight(), imagePath, lensDatabasePath,
                              estimate);
}

// Forms over a region of a cached image as vigra::srcImageRange gives it; the flag is not used.
using CachedRegion8 =
    vigra::triple<CachedView8, CachedView8, vigra::CachedImageAccessor<vigra::RGBValue<vigra::UInt8>>>;
using CachedRegion16 = vigra::triple<CachedView16, CachedView16,
                                     vigra::CachedImageAccessor<vigra::RGBValue<vigra::UInt16>>>;
inline bool EstimateLensFromExif(const CachedRegion8& region, bool /*unused*/,
                                 const std::string& imagePath,
                                 const std::string& lensDatabasePath, LensEstimate& estimate) {
  return EstimateLensFromExif(region.first, region.second, imagePath, lensDatabasePath, estimate);
}
inline bool EstimateLensFromExif(const CachedRegion16& region, bool /*unused*/,
                                 const std::string& imagePath,
                                 const std::string& lensDatabasePath, LensEstimate& estimate) {
  return EstimateLensFromExif(region.first, region.second, imagePath, lensDatabasePath, estimate);
}

// The database at `path`, parsed once for each version of the file (its size, time and inode
// tell them apart) and shared: never changed through. Empty when the file cannot be read.
std::shared_ptr<const TiXmlDocument> LoadLensDatabase(const std::string& path);

// False when the Exif data is missing or neither the database nor a 35 mm equivalent give a
// crop factor; `miss` (when given) then says which.
bool ReadLensInfo(const std::string& imagePath, const std::string& lensDatabasePath,
                  double& focal, double& cropFactor, int& orientation,
                  LensCalibration& calibration, float& fNumber, float& exposureTime, int& iso,
                  LensMiss* miss = nullptr, std::string* camera = nullptr);

// Exif through the metadata library. A file that cannot be read, or whose metadata the
// library rejects, counts as one without Exif (false).
bool ReadExifInfo(const std::string& imagePath, std::string& make, std::string& model,
                  double& focal, int& orientation, float& fNumber, float& exposureTime, int& iso);
bool ReadExifLensData(const std::string& imagePath, ExifLensData& data);

// The crop factor a 35 mm equivalent focal length gives (0 when either length is not
// positive).
double CropFactorFrom35mm(double focal, double focal35);

bool LookupCameraCropFactor(TiXmlDocument* database, std::string make, std::string model,
                            double& cropFactor);
bool LookupLensDistortion(TiXmlDocument* database, std::string make, std::string model,
                          double focal, LensCalibration& calibration);

// Exif focal lengths and database focal lengths are equal at single precision (or within
// 1e-3 mm): a rational 103/10 is the database's 10.3.
bool SameFocalLength(double a, double b);

int ClassifyLens(double focalLength, double cropFactor);
void ComputeFieldOfView(int width, int height, double focalLength, double cropFactor,
                        int lensType, double& hfov, double& vfov);
// Lens type and fields of view of an image (steps shared with EstimateLensFromExif).
template <class Iter>
int ClassifyImageLens(Iter upperLeft, Iter lowerRight, double focalLength, double cropFactor,
                      double& hfov, double& vfov);

// Mean luminance of the outer rows and columns below 30.
template <class Iter>
bool HasDarkBorder(Iter upperLeft, Iter lowerRight);

#define VQ_LENS_EXTERN(V)                                                                      \
  extern template bool EstimateLensFromExif<V>(V, V, const std::string&, const std::string&,   \
                                               LensEstimate&);                                 \
  extern template int ClassifyImageLens<V>(V, V, double, double, double&, double&);           \
  extern template bool HasDarkBorder<V>(V, V);
VQ_LENS_EXTERN(CachedView8)
VQ_LENS_EXTERN(CachedView16)
#undef VQ_LENS_EXTERN

}  // namespace VQ::LensDb
