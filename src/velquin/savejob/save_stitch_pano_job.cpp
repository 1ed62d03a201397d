#include "velquin/savejob/save_stitch_pano_job.h"

#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "platform/files.h"
#include "velquin/events/job_events.h"
#include "velquin/savejob/job_progress_control.h"
#include "velquin/stitchsettings/model/output_rules.h"

namespace velquin {

namespace {

constexpr const char* kUnwritable =
    "Unable to save! Please make sure the driver is writable and non-shared with enough space.";
constexpr const char* kUnopenedPrefix = "\nPrecondition violation!\nUnable to open file '";

// Exiv2's XMP parser must be set up once before threads use it.
void InitMetadataOnce() {
  static std::once_flag once;
  std::call_once(once, [] { Exiv2::XmpParser::initialize(); });
}

// Puts the metadata into a written file; failures are logged, never thrown.
void WriteMetadata(const std::string& path, const Exiv2::ExifData& exif,
                   const Exiv2::XmpData* xmp) {
  try {
    InitMetadataOnce();
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    if (!image.get()) throw std::runtime_error("no image");
    image->readMetadata();
    image->setExifData(exif);
    if (xmp) image->setXmpData(*xmp);
    image->writeMetadata();
  } catch (const std::exception& e) {
    wxLogMessage("save pano: metadata not written to %s: %s", wxString::FromUTF8(path),
                 wxString::FromUTF8(e.what()));
  }
}

// A temporary file beside `target` with its extension, renamed over it by Commit.
std::unique_ptr<VQ::Platform::ReplacingFile> TempBeside(const wxString& target) {
  auto file = std::make_unique<VQ::Platform::ReplacingFile>(
      target.utf8_string(), 0666, VQ::Platform::ReplacingFile::TempName::kKeepExtension);
  if (!file->IsOpen()) throw std::runtime_error(kUnwritable);
  return file;
}

wxString TempPathOf(const VQ::Platform::ReplacingFile& file) {
  return wxString::FromUTF8(file.TempPath());
}

}  // namespace

SaveStitchPanoJob::SaveStitchPanoJob(wxEvtHandler* handler, const PanoCreator& creator,
                                     const PanoOutputSpec& spec, const Exiv2::ExifData& exif,
                                     const Exiv2::XmpData& xmp, const wxString& outputPath,
                                     const wxString& compression, float resolution, int bitDepth,
                                     int saveTag, bool sixFaces, bool openFolder)
    : Job(handler),
      creator_(creator.Clone()),
      spec_(spec),
      exif_(exif),
      xmp_(xmp),
      outputPath_(outputPath.Clone()),
      compression_(compression.Clone()),
      sixFaces_(sixFaces),
      resolution_(resolution),
      bitDepth_(bitDepth),
      saveTag_(saveTag),
      openFolder_(openFolder) {}

SaveStitchPanoJob::~SaveStitchPanoJob() = default;

void SaveStitchPanoJob::execute() {
  vqSaveStitchPanoOverEvent done;
  done.OutputPath = outputPath_.Clone();
  done.SaveTag = saveTag_;
  PanoCreatorProgressControlImp progress(this);
  creator_->progress = &progress;
  SetProgress(1);
  try {
    Save();
    if (openFolder_) done.OutputFolder = FolderOf(outputPath_);
  } catch (const std::exception& e) {
    done.Result = -1;
    const std::string text = e.what();
    done.Message = text.rfind(kUnopenedPrefix, 0) == 0 ? wxString(kUnwritable)
                                                       : wxString::FromUTF8(text);
  } catch (...) {
    done.Result = -1;
    done.Message = "Unknown Error!";
  }
  creator_->progress = nullptr;
  if (wxEvtHandler* handler = GetHandler()) wxQueueEvent(handler, done.Clone());
}

void SaveStitchPanoJob::Save() {
  const wxFileName name(outputPath_);
  int32_t cropEdges[2] = {0, 0};
  if (name.GetExt() == "psd") {
    auto file = TempBeside(outputPath_);
    creator_->CreateLayers(TempPathOf(*file), spec_, cropEdges, bitDepth_, logos_.top,
                           logos_.bottom, logos_.topSize, logos_.bottomSize);
    if (!file->Commit()) throw std::runtime_error(kUnwritable);
    return;
  }
  if (spec_.type == 1 && sixFaces_) {
    std::vector<std::unique_ptr<VQ::Platform::ReplacingFile>> files;
    wxArrayString temps;
    wxFileName absolute(name);
    absolute.MakeAbsolute();
    for (const wxString& face :
         CubeFacePaths(absolute.GetPath(), absolute.GetName(), absolute.GetExt())) {
      files.push_back(TempBeside(face));
      temps.Add(TempPathOf(*files.back()));
    }
    creator_->CreateCubeFaces(temps, compression_, spec_, bitDepth_, resolution_, logos_.top,
                              logos_.bottom, logos_.topSize, logos_.bottomSize);
    for (const auto& file : files) WriteMetadata(file->TempPath(), exif_, nullptr);
    for (const auto& file : files)
      if (!file->Commit()) throw std::runtime_error(kUnwritable);
    return;
  }
  auto file = TempBeside(outputPath_);
  creator_->CreatePano(TempPathOf(*file), compression_, spec_, cropEdges, bitDepth_, resolution_,
                       logos_.top, logos_.bottom, logos_.topSize, logos_.bottomSize);
  WriteMetadata(file->TempPath(), exif_, &xmp_);
  if (!file->Commit()) throw std::runtime_error(kUnwritable);
}

}  // namespace velquin
