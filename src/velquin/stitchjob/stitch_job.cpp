/*
 * Turns a set of photos and their parameters into one panorama file on an executer thread. execute
 * renders either straight into the output path or, for layers, one alpha file per photo, which it
 * hands to the event handler for blending and waits. Failures on the way travel as exceptions, and
 * execute turns them into the result code and message of its closing event. PanoRenderProgressImp
 * maps the renderer's percent into a slice of the job's progress, so several renders in a row can
 * share one bar.
 */
#include "velquin/stitchjob/stitch_job.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>

#include <wx/event.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/translation.h>

#include "platform/files.h"
#include "threadpool/jobexecuter.h"
#include "util/imagescramble.h"
#include "velquin/events/job_events.h"
#include "velquin/production/export/project_pano.h"
#include "velquin/production/core/render_core.h"

namespace AlgWrapper {

namespace {

// wxTRANSLATE marks the text for the message catalogue and leaves it in English at run time.
constexpr const char* kUnwritable = wxTRANSLATE(
    "Unable to save! Please make sure the driver is writable and non-shared with enough space.");

// Fills just the ImageParam part of each record; the members that ImageRenderParams adds keep
// their initial values. The order is that of `params`.
std::vector<ImageRenderParams> RenderRecords(const std::vector<ImageParam>& params) {
  std::vector<ImageRenderParams> out(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) static_cast<ImageParam&>(out[i]) = params[i];
  return out;
}

// The renderer's file again, 8 bits per sample, its middle rows scrambled, put in place whole.
void ResaveScrambled(const wxString& path) {
  wxLogNull quiet;  // the failures are this job's to report
  wxImage picture;
  if (!picture.LoadFile(path, wxBITMAP_TYPE_ANY) || !picture.IsOk())
    throw std::runtime_error(wxTRANSLATE("load panorama error"));
  if (!VQ::Util::ScrambleImageRows(picture, true))
    throw std::runtime_error(wxTRANSLATE("scramble panorama error"));
  picture.SetOption(wxIMAGE_OPTION_BITSPERSAMPLE, 8);
  // The temporary name keeps the extension because SaveFile below is given no image type and picks
  // the format from the file name.
  VQ::Platform::ReplacingFile file(path.utf8_string(), 0666,
                                   VQ::Platform::ReplacingFile::TempName::kKeepExtension);
  if (!file.IsOpen()) throw std::runtime_error(kUnwritable);
  if (!picture.SaveFile(wxString::FromUTF8(file.TempPath())))
    throw std::runtime_error(wxTRANSLATE("save panorama error"));
  if (!file.Commit()) throw std::runtime_error(kUnwritable);
}

}  // namespace

// The inputs are held by value, so the caller may change or drop its own after construction. Clone
// gives the path a string buffer of its own for the other thread.
StitchJob::StitchJob(wxEvtHandler* handler, const std::vector<SourceImage>& images,
                     const std::vector<ImageParam>& params, const std::vector<ShiftParam>& shifts,
                     const std::vector<GpuDeviceInfo>& gpus, const CommParam& comm,
                     const velquin::PanoOutputSpec& spec, const OptimizerParams& optimizer,
                     const wxString& outputPath, bool layers, bool keepOutput, int bitDepth)
    : Job(handler),
      images_(images),
      params_(params),
      shifts_(shifts),
      gpus_(gpus),
      optimizer_(optimizer),
      comm_(comm),
      spec_(spec),
      outputPath_(outputPath.Clone()),
      bitDepth_(bitDepth),
      layers_(layers),
      keepOutput_(keepOutput) {}

void StitchJob::execute() {
  wxLogMessage("time test: stitch job begin");
  vqStitchOverEvent done;
  // The inputs go into the event before the try block, so a failed job reports them too.
  done.Params = params_;
  done.Images = images_;
  done.Shifts = shifts_;
  done.Optimizer = optimizer_;
  done.OutputPath = outputPath_;
  try {
    SetProgress(0);
    // A single photo has nothing to be blended with and takes the direct path even with the layers
    // flag. RenderLayers computes no field of view, so done.Hfov then keeps the event's initial
    // value.
    if (layers_ && images_.size() > 1)
      RenderLayers();
    else
      RenderSingle(done.Hfov);
    if (!keepOutput_) ResaveScrambled(outputPath_);
    SetProgress(100);
  } catch (const std::exception& e) {
    done.Result = -2;
    done.Message = StitchFailureMessage(e.what());
  } catch (...) {
    done.Result = -1;
    done.Message = wxTRANSLATE("Unknown Error!");
  }
  done.Comm = comm_;
  // Reset in the event's copy, after rendering; comm_, which the renderer was given, keeps its
  // value.
  done.Comm.IgnoreMasks = 0;
  // `done` lives on the stack, while wxQueueEvent takes ownership of a heap event, hence the
  // clone. Without a handler the result is dropped.
  if (wxEvtHandler* handler = GetHandler()) wxQueueEvent(handler, done.Clone());
  wxLogMessage("time test: stitch job end");
}

// MakePano writes the field of view through &hfov, straight into the closing event. The crop edges
// it returns are not used further.
void StitchJob::RenderSingle(double& hfov) {
  PanoRenderProgressImp progress(this, 0, 100);
  int32_t cropEdges[2] = {0, 0};
  velquin::ProjectPano::MakePano(images_, params_, shifts_, {}, gpus_, comm_, spec_, optimizer_,
                                 outputPath_, "NONE", bitDepth_, 300.0f, &hfov, cropEdges,
                                 wxNullImage, wxNullImage, 30, 30, &progress);
}

void StitchJob::RenderLayers() {
  const std::size_t n = images_.size();
  const double W = velquin::GetSphericalPanoRect(RenderRecords(params_)).width;
  // Rendering gets about the first 70 per cent and the blend the rest. Three photos give K = 23
  // and the windows 0-23, 23-46 and 46-69; with more than 70 photos K is 0 and the progress stays
  // at 0 while rendering.
  const int K = 70 / static_cast<int>(n);
  const wxArrayString paths = LayerPaths(outputPath_, images_);
  wxArrayString layers;
  for (std::size_t i = 0; i < n; ++i) {
    PanoRenderProgressImp progress(this, K * static_cast<int>(i), K * static_cast<int>(i + 1));
    const std::vector<SourceImage> image{images_[i]};
    const std::vector<ImageParam> param{params_[i]};
    // The shift list may be shorter than the photo list, and a missing entry becomes a default
    // shift. params_ has no such fallback: it must hold an entry for each photo.
    const std::vector<ShiftParam> shift{i < shifts_.size() ? shifts_[i] : ShiftParam()};
    velquin::PanoOutputSpec layer = spec_;
    if (spec_.type == 1) {
      layer.type = 0;
      // Scales the height by pi / 2, rounded to the nearest pixel: 1000 becomes 1571, and the
      // width 3142.
      layer.height = static_cast<int>(spec_.height * 3.1415926 * 0.5 + 0.5);
      layer.width = 2 * layer.height;
    } else if (spec_.type == 2 && W > 0) {
      const velquin::SphericalRange r = velquin::ComputeImagesSphericalRange(RenderRecords(param));
      // The range is narrowed to whole degrees. A photo from -30.4 to 45.7 counts as 45 - (-30) =
      // 75 degrees; with W = 300 and a panorama 8000 pixels wide its layer is 2000 wide. The W > 0
      // test above keeps the division defined.
      const double degrees = std::trunc(std::floor(r.right) - std::ceil(r.left));
      layer.width = static_cast<int>(degrees / W * spec_.width);
    }
    // The crop copied from spec_ belongs to the whole panorama, so each layer is given a crop
    // covering all of itself.
    layer.cropX = layer.cropY = 0;
    layer.cropWidth = layer.width;
    layer.cropHeight = layer.height;
    wxLogMessage("stitch pano size : %d x %d", layer.width, layer.height);
    velquin::ProjectPano::MakePanoWithAlpha(image, param, shift, {}, gpus_, comm_, layer,
                                            optimizer_, paths[i], "NONE", bitDepth_, 300.0f,
                                            &progress);
    layers.Add(paths[i]);
  }

  vqSmartBlendEvent request;
  request.Job = this;
  request.LayerFiles = layers;
  request.OutputPath = outputPath_;
  wxEvtHandler* handler = GetHandler();
  VQ::ThreadPool::JobExecuter* executer = GetExecuter();
  if (handler) {
    // Nobody could resume a job that no executer runs: the blend cannot be waited for.
    if (!executer) throw std::runtime_error(wxTRANSLATE("smartblend failed"));
    wxQueueEvent(handler, request.Clone());
    executer->WaitForResume();
  }
  // Resuming carries no result, so the cancel flag is how a failed blend reaches the job.
  if (IsCancelled()) throw std::runtime_error(wxTRANSLATE("smartblend failed"));
}

bool PanoRenderProgressImp::IsCancelled() { return job_ != nullptr && job_->IsCancelled(); }

void PanoRenderProgressImp::SetPercent(int percent) {
  if (!job_) return;
  const int s = start_.load(), e = end_.load();
  // In the window 23 to 46, 50 per cent gives 34.5, reported as 34.
  job_->SetProgress(static_cast<int>((e - s) * (percent / 100.0) + s));
}

void PanoRenderProgressImp::SetRange(int start, int end) {
  if (end < start) return;
  start_.store(start);
  end_.store(end);
}

void PanoRenderProgressImp::GetRange(int* start, int* end) {
  if (start) *start = start_.load();
  if (end) *end = end_.load();
}

wxArrayString LayerPaths(const wxString& outputPath, const std::vector<SourceImage>& images) {
  const wxFileName output(outputPath);
  wxArrayString taken, out;
  // The output's own name is reserved first, so a photo called like the panorama cannot have its
  // layer written over it.
  taken.Add(output.GetFullName());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const wxString base = wxFileName(wxString::FromUTF8(images[i].FileName)).GetName();
    wxString name = base + ".tif";
    // Photos a/img.jpg and b/img.jpg give img.tif and img_1.tif. If img_1.tif is taken as well, k
    // goes on to img_1_1.tif.
    for (int k = 0; taken.Index(name) != wxNOT_FOUND; ++k)
      name = base + wxString::Format("_%zu", i) + (k ? wxString::Format("_%d", k) : wxString()) +
             ".tif";
    taken.Add(name);
    out.Add(wxFileName(output.GetPath(), name).GetFullPath());
  }
  return out;
}

wxString StitchFailureMessage(const char* what) {
  static const char kUnopenable[] = "\nPrecondition violation!\nUnable to open file '";
  // The comparison stops just before the file name in the library's text, so it matches whichever
  // file could not be opened.
  if (std::strncmp(what, kUnopenable, sizeof kUnopenable - 1) == 0) return kUnwritable;
  // Our texts are UTF-8; a library's may be in the locale's encoding.
  wxString text = wxString::FromUTF8(what);
  // FromUTF8 gives an empty string for bytes that are not valid UTF-8. Testing *what tells that
  // from a message that was empty to begin with; the 8-bit conversion after this one accepts every
  // byte.
  if (text.empty() && *what) text = wxString(what, wxConvLibc);
  if (text.empty() && *what) text = wxString::From8BitData(what);
  return text;
}

}  // namespace AlgWrapper
