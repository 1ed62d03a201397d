/*
 * Works out a photo's lens class, field of view and distortion from its Exif data and an XML
 * camera database. EstimateLensFromExif drives the rest: ReadLensInfo reads the metadata, gets the
 * parsed database and settles the crop factor, then class and angles follow from focal length,
 * crop factor and image size, with a look at the border pixels for ordinary lenses. Missing data
 * is an expected outcome, told by a false return and, from those two functions, a LensMiss reason.
 * Parsed databases are shared between callers under a mutex, so lookups must not modify them.
 */
#include "cameralensdb/lens_estimate.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include <sys/stat.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "cached_file_image/photo_file.h"
#include "xml/xmlnode.h"

namespace VQ::LensDb {

namespace {

constexpr double kPi = 3.141592653589793;
// In millimetres, the diagonal of a 36 by 24 frame: sqrt(1296 + 576).
constexpr double kFullFrameDiagonal = 43.266615;

// Removes blanks only; tabs and line ends stay. A string of nothing but blanks becomes empty.
std::string TrimSpaces(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  const auto e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// Changes ASCII letters only, so the result does not depend on the locale and the bytes of UTF-8
// characters stay intact.
std::string Upper(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

// A leading decimal number of the attribute; the target keeps its value when it is absent.
void ReadNumber(const TiXmlElement* e, const char* name, double& target) {
  const char* v = e->Attribute(name);
  // Text after the number is ignored, and an attribute that holds no number sets target to 0.
  if (v) target = std::strtod(v, nullptr);
}

// Null when there is no document or either element is missing. ReadLensInfo uses this to tell an
// unusable database from an unknown camera.
TiXmlElement* Cameras(TiXmlDocument* db) {
  if (!db) return nullptr;
  TiXmlElement* root = db->FirstChildElement("lensdatabase");
  return root ? root->FirstChildElement("cameras") : nullptr;
}

// Visits the cameras whose Exif make and model equal the given ones (after trimming, and
// upper-casing when caseless).
template <class Fn>
bool ForMatchingCameras(TiXmlDocument* db, const std::string& make, const std::string& model,
                        bool caseless, Fn fn) {
  TiXmlElement* cameras = Cameras(db);
  if (!cameras) return false;
  // The wanted names must arrive trimmed; only the database's side is trimmed here.
  const std::string wantMake = caseless ? Upper(make) : make;
  const std::string wantModel = caseless ? Upper(model) : model;
  for (TiXmlElement* cam = cameras->FirstChildElement("camera"); cam;
       cam = cam->NextSiblingElement("camera")) {
    // Only a camera's first exif element counts. Entries without it, or without a make or model,
    // are skipped.
    const TiXmlElement* exif = cam->FirstChildElement("exif");
    if (!exif) continue;
    const char* m = exif->Attribute("make");
    const char* o = exif->Attribute("model");
    if (!m || !o) continue;
    std::string em = TrimSpaces(m), eo = TrimSpaces(o);
    if (caseless) {
      em = Upper(em);
      eo = Upper(eo);
    }
    // fn decides whether the search ends: false moves on to the next entry with the same names, so
    // a later duplicate can supply what an earlier one lacks.
    if (em == wantMake && eo == wantModel && fn(cam)) return true;
  }
  return false;
}

// What tells one version of a file from another.
struct FileStamp {
  // Device and inode reveal a file replaced by another under the same name; size and time reveal
  // one rewritten in place.
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modified_ns = 0;
  bool operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified_ns == o.modified_ns;
  }
};

// On failure stamp is left as it was.
bool StampOf(const std::string& path, FileStamp& stamp) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modified_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

// Shared ownership lets a newer version replace the entry while earlier callers go on using the
// document they hold.
struct ParsedDatabase {
  FileStamp stamp;
  std::shared_ptr<const TiXmlDocument> doc;
};

}  // namespace

// The pointer is never null, even for a file that cannot be read, so callers test for the elements
// they need instead.
std::shared_ptr<const TiXmlDocument> LoadLensDatabase(const std::string& path) {
  // Every photo of a run looks its camera up in the same file: it is parsed once per version
  // of the file, the lookups only read it. A file that cannot be read is tried again next time.
  static std::mutex lock;
  static std::map<std::string, ParsedDatabase> parsed;
  FileStamp stamp;
  const bool readable = StampOf(path, stamp);
  // Held through the parse as well: callers that ask for the same new version together wait, then
  // find the entry the first one stored. Loads of other paths wait too.
  std::lock_guard<std::mutex> guard(lock);
  if (readable) {
    const auto it = parsed.find(path);
    if (it != parsed.end() && it->second.stamp == stamp) return it->second.doc;
  }
  auto doc = std::make_shared<TiXmlDocument>();
  VQ::Xml::LoadDocument(*doc, wxString::FromUTF8(path.c_str()));
  FileStamp after;
  // A file rewritten while it was read is read again by the next lookup.
  if (readable && StampOf(path, after) && after == stamp) {
    parsed[path] = ParsedDatabase{stamp, doc};
  } else {
    // Drops an entry left from an earlier version. The caller still gets this document, but it is
    // not kept for others.
    parsed.erase(path);
  }
  return doc;
}

// Exif lengths have passed through float, so 103/10 arrives as about 10.3000002 and must still
// match 10.3 in the database. 10.5 and 10.502 differ by more than the tolerance and do not match.
bool SameFocalLength(double a, double b) {
  return static_cast<float>(a) == static_cast<float>(b) || std::fabs(a - b) < 1e-3;
}

// Sorts by the 35 mm equivalent length: 0 up to 8, 1 below 15, 2 up to just under 16.1, 3 above.
// An 8 mm lens at crop 1.6 gives 12.8 and class 1; 10.5 mm at 1.5 gives 15.75 and class 2; 50 mm
// at 1.5 gives 75 and class 3.
int ClassifyLens(double focalLength, double cropFactor) {
  const double f35 = focalLength * cropFactor;
  if (f35 <= 8.0) return 0;
  if (f35 < 15.0) return 1;
  // The tolerance keeps a nominal 16 in class 2 when the product lands a little above it, such as
  // 10.7 * 1.5 = 16.05.
  if (f35 <= 16.0 || std::fabs(f35 - 16.0) < 0.1) return 2;
  return 3;
}

// Returns both angles in degrees. f, k and the image diagonal are divisors, so none of them may be
// 0.
void ComputeFieldOfView(int width, int height, double f, double k, int lensType, double& hfov,
                        double& vfov) {
  const double w = width, h = height;
  const double diagonal = std::sqrt(w * w + h * h);
  // The sensor's diagonal, shared out over the sides by the image's own proportions. For 3000 x
  // 2000 pixels at crop 1.5, s is about 28.84, sw 24 and sh 16.
  const double s = kFullFrameDiagonal / k;
  const double sw = w * s / diagonal, sh = h * s / diagonal;
  double hr, vr;
  // Class 3 is treated as a rectilinear lens: with sw 24, sh 16 and f 24 the angles are about 53.1
  // and 36.9 degrees. The other classes use the equal-area fisheye formula, where sw 24 and f 10.5
  // give 4 * asin(0.571), about 139 degrees.
  if (lensType == 3) {
    hr = 2.0 * std::atan(sw / (2.0 * f));
    vr = 2.0 * std::atan(sh / (2.0 * f));
  } else {
    const double rw = sw / (4.0 * f), rh = sh / (4.0 * f);
    // asin is defined only up to 1. A short lens can exceed that: sw 24 and f 5.6 give 1.07, so
    // the width counts as the full circle.
    hr = rw <= 1.0 ? 4.0 * std::asin(rw) : 2.0 * kPi;
    vr = rh <= 1.0 ? 4.0 * std::asin(rh) : 0.0;
  }
  hfov = hr * 360.0 / (2.0 * kPi);
  vfov = vr * 360.0 / (2.0 * kPi);
}

// Tells a round picture on a dark ground from one that fills the frame, by the outermost pixels
// alone. An empty image has no border and gives false.
template <class Iter>
bool HasDarkBorder(Iter ul, Iter lr) {
  const int w = lr.x - ul.x, h = lr.y - ul.y;
  if (w <= 0 || h <= 0) return false;
  using Pixel = typename std::decay<decltype(ul(0, 0))>::type;
  // The sample's size chooses the top value to which luminance is clamped.
  const double full = sizeof(typename Pixel::value_type) == 1 ? 255.0 : 65535.0;
  auto lum = [full](const Pixel& p) {
    const double v = 0.3 * p.red() + 0.59 * p.green() + 0.11 * p.blue();
    if (v <= 0.0) return 0.0;
    if (v >= full) return full;
    return std::floor(v + 0.5);
  };
  // Corner pixels count in both sums. In an image one pixel high or wide, the same line is read
  // twice, which stays in bounds.
  double rowSum = 0, colSum = 0;
  for (int x = 0; x < w; ++x) rowSum += lum(ul(x, 0)) + lum(ul(x, h - 1));
  for (int y = 0; y < h; ++y) colSum += lum(ul(0, y)) + lum(ul(w - 1, y));
  // Each sum covers two lines, so 60 per position means an average below 30: for w = 100, 200
  // samples must total under 6000. Both pairs have to be dark.
  return rowSum < w * 60.0 && colSum < h * 60.0;
}

// Starts from the class the focal length suggests and lets the pixels overrule it. They are read
// only for class 3, where a dark border turns the photo into class 0. Class 0 always gets 180
// degrees both ways in place of the computed angles; 1 and 2 keep theirs.
template <class Iter>
int ClassifyImageLens(Iter ul, Iter lr, double focalLength, double cropFactor, double& hfov,
                      double& vfov) {
  int type = ClassifyLens(focalLength, cropFactor);
  ComputeFieldOfView(lr.x - ul.x, lr.y - ul.y, focalLength, cropFactor, type, hfov, vfov);
  if (type == 3) {
    if (HasDarkBorder(ul, lr)) {
      hfov = vfov = 180.0;
      type = 0;
    }
  } else if (type == 0) {
    hfov = vfov = 180.0;
  }
  return type;
}

// True means that an Exif block was found, not that it is complete: make and model may be empty
// and focal 0. After false, data may be partly filled, since a read can fail midway.
bool ReadExifLensData(const std::string& imagePath, ExifLensData& data) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  try {
    // The metadata library picks its parser from the file's content; it only gets photos.
    CheckPhotoFile(imagePath);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(imagePath);
    if (!image.get()) return false;
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    if (exif.empty()) {
      std::printf("No exif data found in the image file.\n");
      return false;
    }
    auto find = [&exif](const char* key) { return exif.findKey(Exiv2::ExifKey(key)); };
    // An absent tag reads as an empty string.
    auto text = [&](const char* key) {
      const auto it = find(key);
      return it == exif.end() ? std::string() : it->toString();
    };
    data.make = text("Exif.Image.Make");
    data.model = text("Exif.Image.Model");
    if (data.make.empty() || data.model.empty())
      std::printf("No exif make or model information.\n");
    std::cout << "Exif Make is " << data.make << "\n"
              << "Exif Model is " << data.model << std::endl;

    // 0 stands for an unknown focal length here and in the callers.
    data.focal = 0.0;
    auto it = find("Exif.Photo.FocalLength");
    if (it != exif.end() && it->count() > 0) {
      const Exiv2::Rational r = it->toRational(0);
      // A zero denominator carries no value.
      if (r.second != 0) {
        data.focal =
            static_cast<double>(static_cast<float>(r.first) / static_cast<float>(r.second));
      }
    }
    std::cout << "Exif FocalLength is " << data.focal << std::endl;
    data.focal35 = 0.0;
    it = find("Exif.Photo.FocalLengthIn35mmFilm");
    if (it != exif.end() && it->count() > 0) data.focal35 = static_cast<double>(it->toLong(0));

    // 1 is used both for a missing tag and for a value outside 1 to 8, so callers get a usable
    // code.
    data.orientation = 1;
    it = find("Exif.Image.Orientation");
    if (it != exif.end() && it->count() > 0) data.orientation = static_cast<int>(it->toLong(0));
    if (data.orientation < 1 || data.orientation > 8) {
      std::printf(
          "[warning] Orientation is not between 1 and 8. Set the value of orientation to 1.\n");
      data.orientation = 1;
    }
    std::printf("Exif orientation is %d\n", data.orientation);

    // A missing tag becomes 0/0, so the denominator checks below cover absent and valueless tags
    // alike, and the field keeps what it held. An exposure of 1/125 gives 0.008.
    auto rational = [&](const char* key) {
      const auto r = find(key);
      return (r != exif.end() && r->count() > 0) ? r->toRational(0) : Exiv2::Rational(0, 0);
    };
    const Exiv2::Rational fn = rational("Exif.Photo.FNumber");
    const Exiv2::Rational et = rational("Exif.Photo.ExposureTime");
    std::cout << "Exif.Photo.FNumber first value is " << fn.first << "\n"
              << "Exif.Photo.FNumbe second value is " << fn.second << "\n"
              << "Exif.Photo.ExposureTime first value is " << et.first << "\n"
              << "Exif.Photo.ExposureTime second value is " << et.second << std::endl;
    if (fn.second != 0)
      data.fNumber = static_cast<float>(static_cast<double>(fn.first) / fn.second);
    if (et.second != 0)
      data.exposureTime = static_cast<float>(static_cast<double>(et.first) / et.second);

    it = find("Exif.Photo.ISOSpeedRatings");
    if (it != exif.end() && it->count() > 0) data.iso = static_cast<int>(it->toLong(0));
    std::cout << "Exif.Photo.ISOSpeedRatings is " << data.iso << "\n"
              << "FNumber is " << data.fNumber << "\n"
              << "ExposureTime is " << data.exposureTime << std::endl;
    return true;
  } catch (const Exiv2::AnyError&) {
  } catch (const std::exception&) {
  }
#pragma GCC diagnostic pop
  // Metadata the library cannot read is treated as absent.
  std::printf("No exif data found in the image file.\n");
  return false;
}

// On failure no argument changes. On success fNumber, exposureTime and iso keep the caller's
// values if the photo has none, which is why data is filled from them first; a missing focal
// length or orientation comes back as 0 or 1 instead.
bool ReadExifInfo(const std::string& imagePath, std::string& make, std::string& model,
                  double& focal, int& orientation, float& fNumber, float& exposureTime, int& iso) {
  ExifLensData data;
  data.focal = focal;
  data.orientation = orientation;
  data.fNumber = fNumber;
  data.exposureTime = exposureTime;
  data.iso = iso;
  if (!ReadExifLensData(imagePath, data)) return false;
  make = data.make;
  model = data.model;
  focal = data.focal;
  orientation = data.orientation;
  fNumber = data.fNumber;
  exposureTime = data.exposureTime;
  iso = data.iso;
  return true;
}

// 0 means that no factor can be derived. 50 mm with an equivalent of 75 gives 1.5.
double CropFactorFrom35mm(double focal, double focal35) {
  return focal > 0 && focal35 > 0 ? focal35 / focal : 0.0;
}

// Ignores case. True means that a camera matched; if its entry has no cropfactor attribute,
// cropFactor keeps the caller's value.
bool LookupCameraCropFactor(TiXmlDocument* database, std::string make, std::string model,
                            double& cropFactor) {
  if (make.empty() || model.empty()) {
    std::printf("No exif make or model information.\n");
  } else if (!database) {
    std::printf("Fail to initialize lens database.\n");
  } else {
    make = TrimSpaces(make);
    model = TrimSpaces(model);
    const bool found = ForMatchingCameras(database, make, model, true, [&](TiXmlElement* cam) {
      ReadNumber(cam, "cropfactor", cropFactor);
      return true;
    });
    if (found) return true;
  }
  std::printf("[warning] No matching camera in lens.xml.\n");
  return false;
}

// Matches names with their case, unlike the crop factor lookup, so a camera can have a crop factor
// found and its distortion missed.
bool LookupLensDistortion(TiXmlDocument* database, std::string make, std::string model,
                          double focal, LensCalibration& calibration) {
  if (make.empty() || model.empty()) {
    std::printf("No exif make or model information.\n");
  } else if (!database) {
    std::printf("Fail to initialize lens database.\n");
  } else {
    make = TrimSpaces(make);
    model = TrimSpaces(model);
    const bool found = ForMatchingCameras(database, make, model, false, [&](TiXmlElement* cam) {
      TiXmlElement* cal = cam->FirstChildElement("calibration");
      if (!cal) return false;
      for (TiXmlElement* d = cal->FirstChildElement("distortion"); d;
           d = d->NextSiblingElement("distortion")) {
        // Overwritten by each entry tried, so after a miss it can hold a length that does not fit.
        // EstimateLensFromExif therefore compares it again before it uses a, b and c.
        ReadNumber(d, "focal", calibration.focal);
        if (SameFocalLength(calibration.focal, focal)) {
          ReadNumber(d, "a", calibration.a);
          ReadNumber(d, "b", calibration.b);
          ReadNumber(d, "c", calibration.c);
          return true;
        }
      }
      return false;
    });
    if (found) return true;
  }
  std::printf("[Info] Not find distortion parameters in lens.xml!\n");
  return false;
}

// Succeeds once a crop factor source is found; missing distortion data is not a failure. miss and
// camera may be null.
bool ReadLensInfo(const std::string& imagePath, const std::string& lensDatabasePath,
                  double& focal, double& cropFactor, int& orientation,
                  LensCalibration& calibration, float& fNumber, float& exposureTime, int& iso,
                  LensMiss* miss, std::string* camera) {
  // Reset first so that an early failure leaves defined values. cropFactor is not among them and
  // keeps the caller's value until one is found.
  focal = 0;
  orientation = 1;
  fNumber = 0;
  exposureTime = 0;
  iso = 0;
  calibration = LensCalibration();
  LensMiss why = LensMiss::kNone;
  ExifLensData exif;
  bool found = false;
  if (!ReadExifLensData(imagePath, exif)) {
    why = LensMiss::kNoExif;
  } else {
    focal = exif.focal;
    orientation = exif.orientation;
    fNumber = exif.fNumber;
    exposureTime = exif.exposureTime;
    iso = exif.iso;
    // The outer trim removes the joining blank when make or model is empty.
    if (camera) *camera = TrimSpaces(TrimSpaces(exif.make) + " " + TrimSpaces(exif.model));
    // shared must stay in scope while doc is used: it keeps the document alive if another thread
    // replaces the stored entry.
    const std::shared_ptr<const TiXmlDocument> shared = LoadLensDatabase(lensDatabasePath);
    // The lookups only read the document.
    TiXmlDocument* doc = const_cast<TiXmlDocument*>(shared.get());
    // The database has precedence; the photo's own 35 mm equivalent serves only cameras it does
    // not list.
    if (LookupCameraCropFactor(doc, exif.make, exif.model, cropFactor)) {
      LookupLensDistortion(doc, exif.make, exif.model, focal, calibration);
      found = true;
    } else if (const double crop = CropFactorFrom35mm(exif.focal, exif.focal35); crop > 0) {
      cropFactor = crop;
      std::printf("Crop factor %f from the 35 mm equivalent focal length %f\n", crop,
                  exif.focal35);
      found = true;
    } else if (exif.focal <= 0) {
      // Reported ahead of the database reasons, because without a focal length the 35 mm fallback
      // had no chance either.
      why = LensMiss::kNoFocalLength;
    } else {
      why = Cameras(doc) ? LensMiss::kUnknownCamera : LensMiss::kNoDatabase;
    }
  }
  if (miss) *miss = why;
  return found;
}

// Clears the angles, distortion, miss and camera before reading. On false, miss holds the reason
// and lens_type has not been assigned.
template <class Iter>
bool EstimateLensFromExif(Iter ul, Iter lr, const std::string& imagePath,
                          const std::string& lensDatabasePath, LensEstimate& e) {
  e.hfov = e.vfov = 0;
  e.a = e.b = e.c = 0;
  e.miss = LensMiss::kNone;
  e.camera.clear();
  double crop = 0;
  LensCalibration cal;
  if (!ReadLensInfo(imagePath, lensDatabasePath, e.focal_length, crop, e.orientation, cal,
                    e.f_number, e.exposure_time, e.iso, &e.miss, &e.camera))
    return false;
  // ReadLensInfo can succeed on the database's crop factor alone, but the angles divide by the
  // focal length, so its absence ends the estimate here.
  if (e.focal_length <= 0) {
    std::printf("Source image focal length is %f\n", e.focal_length);
    std::printf("[warning] Focal length is equal or less than 0.\n");
    e.miss = LensMiss::kNoFocalLength;
    return false;
  }
  std::printf("Source image focallength = %f, cropfactor = %f\n", e.focal_length, crop);
  if (SameFocalLength(cal.focal, e.focal_length)) {
    e.a = cal.a;
    e.b = cal.b;
    e.c = cal.c;
    std::printf("Calibration distortion params: a = %f, b = %f, c = %f\n", e.a, e.b, e.c);
  }
  e.lens_type = ClassifyImageLens(ul, lr, e.focal_length, crop, e.hfov, e.vfov);
  std::printf("Source image hfov = %f, vfov = %f\n", e.hfov, e.vfov);
  return true;
}

// The templates are defined in this source file, so other files can link only against the view
// types listed below; a new one needs its own line.
#define VQ_LENS_INST(V)                                                                         \
  template bool EstimateLensFromExif<V>(V, V, const std::string&, const std::string&,           \
                                        LensEstimate&);                                         \
  template int ClassifyImageLens<V>(V, V, double, double, double&, double&);                   \
  template bool HasDarkBorder<V>(V, V);
VQ_LENS_INST(CachedView8)
VQ_LENS_INST(CachedView16)

}  // namespace VQ::LensDb
