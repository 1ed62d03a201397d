#pragma once
// A panorama creator standing in for the stitcher in the share flow's tests. CreatePano
// records the call and writes a real image by the path's extension: at the asked size, or a
// small one (`small_image`) grown to exactly `file_size` bytes with trailing zeros, so that
// size limits are tried without rendering hundreds of megabytes. It can throw instead, write
// nothing, or wait until released (a render still running). Thread-safe.
#include <wx/image.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "velquin/production/creators/pano_creator.h"

namespace VQ::Test {

struct CreatePanoCall {
  std::string path;
  std::string compression;
  int width = 0;
  int height = 0;
  int bitDepth = 0;
  bool zenithLogo = false;  // a valid ceiling image was passed
};

class RecordingPanoCreator : public velquin::PanoCreator {
 public:
  void CreatePano(const wxString& path, const wxString& compression,
                  const velquin::PanoOutputSpec& spec, int32_t* cropEdges, int bitDepth,
                  float resolution, const wxImage& zenithLogo, const wxImage& nadirLogo,
                  int zenithAngle, int nadirAngle) override;
  void CreateCubeFaces(const wxArrayString&, const wxString&, const velquin::PanoOutputSpec&, int,
                       float, const wxImage&, const wxImage&, int, int) override;
  void CreateMultiResolution(const wxString&, const wxString&, const velquin::PanoOutputSpec&,
                             int, const wxImage&, const wxImage&, int, int) override;
  velquin::PanoCreator* Clone() const override;
  wxImage GetImage() const override { return wxImage(); }

  std::vector<CreatePanoCall> Calls() const;

  bool small_image = false;
  long long file_size = 0;  // with small_image: the file's exact size (0: as written)
  std::string throw_text;   // throw std::runtime_error with it instead of writing
  bool write_nothing = false;
  std::atomic<bool> hold{false};  // CreatePano waits while this is set
  std::atomic<bool> entered{false};

 private:
  mutable std::mutex mutex_;
  std::vector<CreatePanoCall> calls_;
};

}  // namespace VQ::Test
