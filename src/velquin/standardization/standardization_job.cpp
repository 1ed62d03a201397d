/*
 * Works through the conversion groups in list order on the pool's thread and reports back through
 * queued events. execute calls ProcessGroup for each group. ProcessGroup checks the group and the
 * first input's pixel format, picks the conversion template for that type and bit depth, and turns
 * an exception into a status and reason, so one bad group does not stop the next. The conversions
 * get the job itself as their first argument. The cancel token is shared with the progress events,
 * so a holder of such an event can stop the run.
 */
#include "velquin/standardization/standardization_job.h"

#include <wx/event.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <vigra/imageinfo.hxx>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <wx/translation.h>

#include "velquin/events/panel_events.h"
#include "velquin/standardization/layout_conversions.h"

namespace velquin {

// The index is the conversion type. wxTRANSLATE only marks the text for the message catalogue, so
// the array holds the English strings and a caller that shows them must translate them.
const char* const kConversionTypeLabels[5] = {
    wxTRANSLATE("Cube face to Cubic-6:1"), wxTRANSLATE("Cubic-6:1 to Cube face"),
    wxTRANSLATE("Cubic-1:6 to Cubic-6:1"), wxTRANSLATE("Spherical 1:1 to Spherical 2:1"),
    wxTRANSLATE("Spherical 2:1 to Spherical 1:1")};
// The leading digit makes the six files sort by name in strip order.
const char* const kCubeFaceSuffixes[6] = {"_1left", "_2front", "_3right",
                                          "_4back", "_5ceil",  "_6floor"};

namespace {
std::atomic<int> g_final_pause_ms{1500};
}  // namespace

void StandardizationJob::SetFinalPauseMilliseconds(int ms) { g_final_pause_ms = ms; }

// Each task owns an equal share of the bar. Percent 50 of task index 1 among 4 gives 12.5 + 25 =
// 37.5, returned as 37. A count of 0 is treated as 1 to avoid dividing by zero, and the last task
// at 100 still returns 99.
int OverallPercent(int percent, int task_index, int task_count) {
  const int n = std::max(1, task_count);
  const double overall = static_cast<double>(percent) / n +
                         static_cast<double>(task_index) / n * 100.0;
  return std::min(99, static_cast<int>(overall));
}

// With k = 0, "/out/a.tif" becomes "/out/a_1left.tif". k must be 0 to 5, as it indexes the suffix
// table unchecked.
wxString CubeFacePath(const wxString& output, int k) {
  wxFileName name(output);
  name.SetName(name.GetName() + kCubeFaceSuffixes[k]);
  return name.GetFullPath();
}

StandardizationJob::StandardizationJob(wxEvtHandler* handler, std::vector<ConversionGroup> groups,
                                       const StandardizationSettings& settings)
    : Job(handler),
      groups_(std::move(groups)),
      settings_(settings),
      token_(std::make_shared<std::atomic<bool>>(false)),
      pause_ms_(g_final_pause_ms.load()) {}

StandardizationJob::~StandardizationJob() = default;

bool StandardizationJob::Cancelled() const { return IsCancelled() || token_->load(); }

void StandardizationJob::CheckCancel() const {
  if (Cancelled()) throw CancelException();
}

void StandardizationJob::PostTaskProgress(int percent, int index, const wxString& message) {
  wxEvtHandler* handler = GetHandler();
  if (!handler) return;
  auto* event = new vqTaskProgressEvent();
  event->SetPercent(std::clamp(percent, 0, 99));
  event->SetMessage(message);
  event->SetCancelToken(token_);
  event->SetTaskIndex(index);
  event->SetTaskCount(static_cast<int>(groups_.size()));
  // wxQueueEvent takes ownership of the event, so it must not be touched or deleted after this
  // call.
  wxQueueEvent(handler, event);
}

void StandardizationJob::PostTaskOver(const StandardizationTaskResult& result, int index) {
  wxEvtHandler* handler = GetHandler();
  if (!handler) return;
  auto* event = new vqTaskOverEvent();
  event->ConversionType = settings_.conversion_type;
  event->TaskIndex = index;
  event->TaskCount = static_cast<int>(groups_.size());
  event->Status = result.status;
  // Clone makes a deep copy, so the event read on the handler's thread shares no string buffer
  // with the result still held here.
  event->Reason = result.reason.Clone();
  event->OutputFolder = result.output_folder.Clone();
  event->LogFileName = result.log_file_name.Clone();
  for (const wxString& f : result.files) event->Files.push_back(f.Clone());
  wxQueueEvent(handler, event);
}

StandardizationTaskResult StandardizationJob::ProcessGroup(const ConversionGroup& group,
                                                          int index) {
  StandardizationTaskResult result;
  result.conversion_type = settings_.conversion_type;
  result.task_index = index;
  result.task_count = static_cast<int>(groups_.size());
  // Read before the size check, so that even an incomplete group can report its folder when it has
  // one.
  result.output_folder = group.size() > 1 ? group[1] : wxString();
  result.log_file_name = settings_.transaction_name + ".log";
  const int type = settings_.conversion_type;
  try {
    // Four fixed entries come first, so type 0 needs 4 + 6 = 10 and the others 4 + 1 = 5. The
    // iterator arithmetic below relies on this check.
    if (group.size() < (type == 0 ? 10u : 5u))
      throw std::runtime_error(wxTRANSLATE("incomplete group"));
    std::vector<wxString> inputs(group.begin() + 4, group.begin() + (type == 0 ? 10 : 5));
    // The paths are recorded before the image is opened, so a failed task still names its files;
    // an output listed here need not exist.
    result.files = inputs;
    const wxString output = group[1] + group[3];
    if (type == 1) {
      for (int k = 0; k < 6; ++k) result.files.push_back(CubeFacePath(output, k));
    } else {
      result.files.push_back(output);
    }
    // Only the first input is inspected here, and for type 0 its pixel type selects the template
    // for all six faces. An unreadable image throws and ends as status -1.
    const vigra::ImageImportInfo info(inputs[0].utf8_string().c_str());
    const int bands = info.numBands();
    if (bands != 1 && bands != 3 && bands != 4)
      throw std::runtime_error(wxTRANSLATE("bands num error"));
    const std::string pixel = info.getPixelType();
    // Signed and floating-point pixel types map to 0 and are rejected.
    const int bits = pixel == "UINT8" ? 8 : pixel == "UINT16" ? 16 : pixel == "UINT32" ? 32 : 0;
    if (bits == 0) throw std::runtime_error(wxTRANSLATE("bit error!"));
    CheckCancel();
    switch (type) {
      case 0:
        if (bits == 8) CubeFacesToCubic61<unsigned char>(*this, inputs, output, settings_, index, bits);
        if (bits == 16) CubeFacesToCubic61<unsigned short>(*this, inputs, output, settings_, index, bits);
        if (bits == 32) CubeFacesToCubic61<unsigned int>(*this, inputs, output, settings_, index, bits);
        break;
#define VQ_DISPATCH(code, Fn)                                                               \
  case code:                                                                                \
    if (bits == 8) Fn<unsigned char>(*this, inputs[0], output, settings_, index, bits);     \
    if (bits == 16) Fn<unsigned short>(*this, inputs[0], output, settings_, index, bits);   \
    if (bits == 32) Fn<unsigned int>(*this, inputs[0], output, settings_, index, bits);     \
    break;
      VQ_DISPATCH(1, Cubic61ToCubeFaces)
      VQ_DISPATCH(2, Cubic16ToCubic61)
      VQ_DISPATCH(3, Sphere11ToSphere21)
      VQ_DISPATCH(4, Sphere21ToSphere11)
#undef VQ_DISPATCH
      default:
        throw std::runtime_error(wxTRANSLATE("Unrecognized Conversion Type!"));
    }
  } catch (const CancelException&) {
    // This handler must precede the std::exception one, because CancelException derives from it
    // and would otherwise be reported as a failure.
    result.status = -2;
    result.reason = "Cancelled";
  } catch (const std::exception& e) {
    result.status = -1;
    result.reason = wxString::FromUTF8(e.what());
  } catch (...) {
    result.status = -1;
    result.reason = "Unknown Error!";
  }
  return result;
}

void StandardizationJob::execute() {
  auto* over = new vqTransactionOverEvent();
  over->Result = 0;
  over->Reserved = reserved_;
  // An empty run has no first group to read: it ends at once with result 0.
  if (!groups_.empty() && groups_[0].size() > 1) over->OutputFolder = groups_[0][1].Clone();
  try {
    // ProcessGroup swallows cancellation, so the loop still visits the remaining groups and posts
    // a task-over event for each. The check after the loop then sets the run's result to -2.
    // Failed groups leave the result at 0.
    for (std::size_t i = 0; i < groups_.size(); ++i) {
      const StandardizationTaskResult result = ProcessGroup(groups_[i], static_cast<int>(i));
      PostTaskOver(result, static_cast<int>(i));
      std::this_thread::yield();
    }
    CheckCancel();
  } catch (const CancelException&) {
    over->Result = -2;
    over->Message = _("The requested operation has been cancelled by user!");
  } catch (const std::exception& e) {
    over->Result = -1;
    over->Message = wxGetTranslation(wxString::FromUTF8(e.what()));
  } catch (...) {
    over->Result = -1;
    over->Message = _("Unknown Error!");
  }
  // The result is already settled, so a cancel during this pause no longer changes it.
  if (!groups_.empty() && pause_ms_ > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms_));
  if (wxEvtHandler* handler = GetHandler())
    wxQueueEvent(handler, over);
  else
    delete over;
}

}  // namespace velquin
