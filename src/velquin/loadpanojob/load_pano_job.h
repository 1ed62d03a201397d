#pragma once
// The import of a finished panorama. The job decodes the file (1, 3 or 4 bands of 8, 16 or 32
// bits; grey goes to all three channels, alpha is dropped) into a raw cache file in the cache
// folder, exports the 8-bit preview (at most 2^23 pixels, plain rows) and reads the file's
// Exif data; one queued vqLoadPanoOverEvent ends it. No progress, no cancel: the import is one
// read of the file.
//
// The cache file's name is the panorama's path stem ("/p/a.tif" gives "_pa_tif") and a number
// that makes it new: it is created exclusively (0600, no link followed), so an import never
// writes through a file someone else put there, and two imports never share a file.
//
// Threads: built on the GUI thread, run on an executer; the event reaches the handler on the
// GUI thread.
#include <cstdint>

#include <wx/event.h>
#include <wx/string.h>

#include "threadpool/job.h"

namespace velquin {

class LoadPanoJob : public VQ::ThreadPool::Job {
 public:
  // `gpu_folder` is kept for the callers' sake and not used.
  LoadPanoJob(const wxString& pano_path, const wxString& cache_folder,
              const wxString& preview_path, wxEvtHandler* handler, const wxString& gpu_folder,
              int32_t user_value);
  ~LoadPanoJob() override;

  void execute() override;

 private:
  const wxString pano_path_;
  const wxString cache_folder_;
  const wxString preview_path_;
  const wxString gpu_folder_;
  const int32_t user_value_;
};

// Creates a new, empty cache file for `pano_path` in `folder` (see above) and returns its
// path; throws "open file error" when none can be made.
wxString CreatePanoCacheFile(const wxString& folder, const wxString& pano_path);

// Decodes `pano_path` with channels of type T (unsigned char, unsigned short, unsigned int)
// in one pass of rows into the raw cache file `cache_path` (the existing file CreatePanoCacheFile
// made, written in place) and the preview, which then goes to `preview_path`. The picture is
// never held whole: memory stays at a few rows and the preview. Throws
// std::runtime_error ("bands num error", "open file error", "write file error", the image
// library's own texts).
template <class T>
void Decode(const wxString& pano_path, const wxString& cache_path, const wxString& preview_path);

extern template void Decode<unsigned char>(const wxString&, const wxString&, const wxString&);
extern template void Decode<unsigned short>(const wxString&, const wxString&, const wxString&);
extern template void Decode<unsigned int>(const wxString&, const wxString&, const wxString&);

}  // namespace velquin
