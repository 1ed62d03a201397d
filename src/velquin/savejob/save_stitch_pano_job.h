#pragma once
// The save job: writes the current panorama through the document's creator (its own Clone)
// as a layered PSD (extension exactly "psd", no metadata), six cube-face files (a cube
// panorama with the six-faces flag: the name gets "_front", "_right", "_back", "_left",
// "_top", "_bottom"; each face gets the Exif data, with the face's own size) or one file (Exif
// and XMP data, with the panorama's own size). Each output is one temporary file beside its
// target (output_file.h): written, checked to be whole, given its metadata, flushed and renamed
// over the target once all are complete. A failure or a cancel removes the temporary files and
// leaves existing files as they were. Metadata a format cannot take or the metadata library
// refuses is logged and otherwise ignored; a disk that cannot take the file fails the save.
//
// The job ends by posting vqSaveStitchPanoOverEvent: 0 success; -1 with the creator's text
// (a cancel "Canceled"; the image library's text for a file it cannot open "Unable to save!
// Please make sure the driver is writable and non-shared with enough space."; a target that
// cannot be written, a full or failing disk: that text in the interface's language followed by
// a line with the file and the reason; any other exception "Unknown Error!"). With the
// open-folder flag a success names the output's folder; opening it is the view's work.
//
// Threads: built on the GUI thread (every input copied, the logos deep-copied); execute runs
// on an executer.
#include <cstdint>
#include <memory>

#include <exiv2/exiv2.hpp>
#include <wx/image.h>
#include <wx/string.h>

#include "threadpool/job.h"
#include "velquin/production/core/pano_output_spec.h"
#include "velquin/production/creators/pano_creator.h"
#include "velquin/savejob/job_logos.h"

class wxEvtHandler;

namespace velquin {

class SaveStitchPanoJob : public VQ::ThreadPool::Job {
 public:
  // `creator` is cloned (the document keeps its own). `bitDepth` 8, 16 or 32; `saveTag` goes
  // unchanged into the completion event.
  SaveStitchPanoJob(wxEvtHandler* handler, const PanoCreator& creator, const PanoOutputSpec& spec,
                    const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp,
                    const wxString& outputPath, const wxString& compression, float resolution,
                    int bitDepth, int saveTag, bool sixFaces, bool openFolder);
  ~SaveStitchPanoJob() override;

  // See JobLogos.
  void SetTopLogo(const wxImage& logo, int size) { logos_.SetTop(logo, size); }
  void SetBottomLogo(const wxImage& logo, int size) { logos_.SetBottom(logo, size); }

  void execute() override;

 private:
  void Save();

  std::unique_ptr<PanoCreator> creator_;
  PanoOutputSpec spec_;
  Exiv2::ExifData exif_;
  Exiv2::XmpData xmp_;
  JobLogos logos_;
  wxString outputPath_;
  wxString compression_;
  bool sixFaces_;
  float resolution_;
  int32_t bitDepth_;
  int32_t saveTag_;
  bool openFolder_;
};

}  // namespace velquin
