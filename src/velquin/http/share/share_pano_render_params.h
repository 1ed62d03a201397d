#pragma once
// What the share image is rendered from, and its rendering: the panorama creator's output
// description, the creator, the ceiling and floor logos, and the folder the image goes to.
// The partner service takes a 2:1 JPEG of at most 8192 x 4096 pixels and 100 MiB; the maker's
// service a PNG of at most about 34 megapixels, turned into a JPEG above 20 MiB. Each image
// gets a name of its own, created exclusively in the folder (the run's private folder); the
// caller deletes it.
//
// Threads: filled on the GUI thread; the write operations run on the share's image thread.
#include <wx/image.h>
#include <wx/string.h>

#include <cstdint>

#include "velquin/production/core/pano_output_spec.h"

namespace velquin {
class PanoCreator;
}

// The panorama type codes of the output description (PanoOutputSpec::type).
enum class ShareOutputType : int32_t {
  kSpherical = 0,
  kCubeStrip = 1,
  kCylindrical = 2,
  kLittlePlanet = 3,
};

class SharePanoRenderParams {
 public:
  static constexpr const char* kImageName = "044ED0D9-F112-439F-9E94-5777CCFAFCE8";
  static constexpr long long kMaxJpegBytes = 104857600;  // 100 MiB
  static constexpr long long kMaxPngBytes = 20971520;    // 20 MiB
  static constexpr long long kMaxPngPixels = 34000000;
  static constexpr int kMaxJpegWidth = 8192;

  SharePanoRenderParams();
  ~SharePanoRenderParams();

  void SetPanoInfo(const velquin::PanoOutputSpec& info);
  const velquin::PanoOutputSpec& GetPanoInfo() const { return panoInfo; }
  void SetPanoCreator(velquin::PanoCreator* creator) { panoCreator = creator; }
  // An invalid image leaves the stored one as it is.
  void SetLogoImages(bool logo, const wxImage& ceiling, const wxImage& floor, int ceilingDegree,
                     int floorDegree);
  void SetTempFolder(const wxString& folder) { tempFolder = folder; }
  // The folder set, or the run's private folder when none is.
  wxString GetTempFolder() const;
  void SetSecondFolder(const wxString& folder) { secondFolder = folder; }
  void SetThirdFolder(const wxString& folder) { thirdFolder = folder; }
  void GetOutputSize(int& width, int& height) const;

  // The partner's JPEG; its path, or "" when the output is not exactly 2:1 or nothing usable
  // was written. Throws std::runtime_error for a file above 100 MiB (the file is removed);
  // the creator's exceptions pass through.
  wxString WriteShareJpeg();
  // The maker's PNG, or its JPEG replacement above 20 MiB; "" as for the JPEG. Throws for a
  // replacement that is empty or still above 20 MiB.
  wxString WriteSharePng();
  // Renders at `width` x `height` into `path` (creator's CreatePano, quality "100", 8 bits,
  // 300 dpi, the logos). False only without a creator.
  bool RenderPanorama(int width, int height, const wxString& path);

  // The render size of the JPEG; false when the output is not exactly 2:1.
  static bool JpegRenderSize(int width, int height, int& renderWidth, int& renderHeight);
  // The render size of the PNG; false unless both are positive.
  static bool PngRenderSize(int width, int height, int& renderWidth, int& renderHeight);

 private:
  velquin::PanoOutputSpec panoInfo;
  velquin::PanoCreator* panoCreator = nullptr;
  bool logoFlag = true;
  wxImage ceilingImage;
  wxImage floorImage;
  int ceilingDegree = 0;
  int floorDegree = 0;
  wxString tempFolder;
  wxString secondFolder;
  wxString thirdFolder;
};
