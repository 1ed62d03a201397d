// The camera database "lens.xml": reading it and looking cameras and calibrations up in it.
#include <tinyxml.h>

#include <string>
#include <vector>

#include "cameralensdb/lens_estimate.h"
#include "fuzz/fuzz_support.h"
#include "xml/xmlnode.h"

namespace {

constexpr std::size_t kMaxInput = 1u << 20;

struct Camera {
  const char* make;
  const char* model;
  double focal;
};
// The rows take different paths through the first seed. The Nikon matches exactly and finds its
// calibration at 10.5. " canon " equals "Canon" only after trimming and ignoring case, so it gets
// crop factor 1.6, but the case-sensitive distortion lookup misses. "NoCrop" matches a camera
// without a cropfactor attribute, so crop stays 0.
const Camera kCameras[] = {{"NIKON CORPORATION", "NIKON D90", 10.5},
                           {" canon ", "EOS 7D", 10.3},
                           {"NoCrop", "X", 16}};

}  // namespace

void VqFuzzSetUp() {}

std::vector<FuzzSeed> VqFuzzSeeds() {
  return {
      {"lens.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lensdatabase><cameras>\n"
       " <camera cropfactor=\"1.5\"><exif make=\"NIKON CORPORATION\" model=\"NIKON D90\"/>\n"
       "  <calibration><distortion focal=\"10.5\" a=\"0.01\" b=\"-0.02\" c=\"0.03\"/>\n"
       "   <distortion focal=\"16\" a=\"0.1\" b=\"0.2\" c=\"0.3\"/></calibration></camera>\n"
       " <camera cropfactor=\"1.6\"><exif make=\"Canon\" model=\"EOS 7D\"/>\n"
       "  <calibration><distortion focal=\"10.3\" a=\"0.5\" b=\"0.6\" c=\"0.7\"/></calibration>"
       "</camera>\n <camera><exif make=\"NoCrop\" model=\"X\"/></camera>\n"
       "</cameras></lensdatabase>\n"},
      {"empty.xml", "<lensdatabase/>"},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  TiXmlDocument doc;
  if (!VQ::Xml::ParseDocument(doc, std::string(reinterpret_cast<const char*>(data), size)))
    return 0;
  for (const Camera& c : kCameras) {
    // Fresh for each camera: the lookups leave a value alone when its attribute is absent, so a
    // result would otherwise carry over from the previous row.
    double crop = 0;
    VQ::LensDb::LensCalibration calibration;
    // Results are ignored, since a hit and a miss are both valid for arbitrary XML.
    VQ::LensDb::LookupCameraCropFactor(&doc, c.make, c.model, crop);
    VQ::LensDb::LookupLensDistortion(&doc, c.make, c.model, c.focal, calibration);
  }
  return 0;
}
