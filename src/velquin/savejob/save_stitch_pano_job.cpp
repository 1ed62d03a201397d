/*
 * Carries one save from copied inputs to a posted completion event. execute lends the cloned
 * creator a progress control and calls Save, which picks one of three outputs: a layered PSD, cube
 * faces or a single file. Each goes through the same order: temporary files are made, RunWriter
 * fills and checks them, metadata follows where the output takes it, and Commit comes last.
 * Failures travel as exceptions up to execute, which turns them into the event's result and
 * message.
 */
#include "velquin/savejob/save_stitch_pano_job.h"

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "velquin/events/job_events.h"
#include "velquin/savejob/job_progress_control.h"
#include "velquin/savejob/output_file.h"
#include "velquin/stitchsettings/model/output_rules.h"

namespace velquin {

namespace {

constexpr const char* kUnwritable =
    "Unable to save! Please make sure the driver is writable and non-shared with enough space.";
constexpr const char* kUnopenedPrefix = "\nPrecondition violation!\nUnable to open file '";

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
  // The control lives on this stack frame and the creator outlives it, so the pointer is cleared
  // below; both catch blocks fall through to that line.
  PanoCreatorProgressControlImp progress(this);
  creator_->progress = &progress;
  SetProgress(1);
  try {
    Save();
    if (openFolder_) done.OutputFolder = FolderOf(outputPath_);
  } catch (const std::exception& e) {
    done.Result = -1;
    const std::string text = e.what();
    // rfind from position 0 can match at the start only, so this is a starts-with test; the file
    // name after the prefix plays no part.
    done.Message = text.rfind(kUnopenedPrefix, 0) == 0 ? wxString(kUnwritable)
                                                       : wxString::FromUTF8(text);
  } catch (...) {
    done.Result = -1;
    done.Message = "Unknown Error!";
  }
  creator_->progress = nullptr;
  // wxQueueEvent takes ownership of a heap event, so the local one is cloned; without a handler
  // nothing is posted.
  if (wxEvtHandler* handler = GetHandler()) wxQueueEvent(handler, done.Clone());
}

void SaveStitchPanoJob::Save() {
  const wxFileName name(outputPath_);
  int32_t cropEdges[2] = {0, 0};
  const std::function<bool()> cancelled = [this] { return IsCancelled(); };
  if (name.GetExt() == "psd") {
    OutputFile file(outputPath_);
    RunWriter({&file}, [&] {
      creator_->CreateLayers(file.WriterPath(), spec_, cropEdges, bitDepth_, logos_.top,
                             logos_.bottom, logos_.topSize, logos_.bottomSize);
    }, cancelled);
    file.Commit();
    return;
  }
  if (spec_.type == 1 && sixFaces_) {
    // files owns the objects, while outputs and temps follow the same face order, so entry n of
    // each belongs to the same target.
    std::vector<std::unique_ptr<OutputFile>> files;
    std::vector<OutputFile*> outputs;
    wxArrayString temps;
    wxFileName absolute(name);
    absolute.MakeAbsolute();
    for (const wxString& face :
         CubeFacePaths(absolute.GetPath(), absolute.GetName(), absolute.GetExt())) {
      files.push_back(std::make_unique<OutputFile>(face));
      outputs.push_back(files.back().get());
      temps.Add(files.back()->WriterPath());
    }
    RunWriter(outputs, [&] {
      creator_->CreateCubeFaces(temps, compression_, spec_, bitDepth_, resolution_, logos_.top,
                                logos_.bottom, logos_.topSize, logos_.bottomSize);
    }, cancelled);
    // Two loops, not one: each face has its metadata before the first target is replaced, so a
    // metadata failure on the last face throws while the old files are still in place.
    for (const auto& file : files) file->AddMetadata(exif_, nullptr);
    for (const auto& file : files) file->Commit();
    return;
  }
  OutputFile file(outputPath_);
  RunWriter({&file}, [&] {
    creator_->CreatePano(file.WriterPath(), compression_, spec_, cropEdges, bitDepth_,
                         resolution_, logos_.top, logos_.bottom, logos_.topSize,
                         logos_.bottomSize);
  }, cancelled);
  file.AddMetadata(exif_, &xmp_);
  file.Commit();
}

}  // namespace velquin
