// convert_layout: one batch layout conversion without the dialog, as the dialog runs it (its
// input checks, the run folder, the groups, the job on this thread and the run's log), then one
// line "tasks=N ok=K failed=F folder=PATH time_s=T peak_rss_mb=R target_mb=G" (G: the cached
// images' budget + 100 MB, the memory goal of a conversion). Exit 0 only when every
// task succeeded; 1 when a task failed or the inputs were refused; 2 for a wrong command line.
//
//   convert_layout --type 0..4 [--option 0..2] [--format auto|jpg|bmp|png|tif] [--quality Q]
//                  --dest FOLDER FILE...
//
// Time and peak resident memory (VmHWM) cover the conversions under the default cached-image
// budget; the job's closing pause (kept for a window's late events) is left out.
#include <wx/app.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/peak_rss.h"
#include "cached_file_image/cfimage_manager.h"
#include "platform/tempdir.h"
#include "velquin/events/panel_events.h"
#include "velquin/standardization/conversion_checks.h"
#include "velquin/standardization/standardization_job.h"
#include "velquin/standardization/transaction_log.h"

namespace {

struct Options {
  int type = -1;
  int option = 0;
  int format = 0;
  int quality = 95;
  std::string dest;
  std::vector<std::string> files;
};

bool ParseInt(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

bool Parse(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--type" || a == "--option" || a == "--format" || a == "--quality" || a == "--dest") {
      if (!has_value) {
        error = a + " needs a value";
        return false;
      }
      const char* v = argv[++i];
      if (a == "--type" && !ParseInt(v, 0, 4, o.type)) {
        error = "--type takes 0 to 4";
        return false;
      }
      if (a == "--option" && !ParseInt(v, 0, 2, o.option)) {
        error = "--option takes 0 to 2";
        return false;
      }
      if (a == "--quality" && !ParseInt(v, 1, 100, o.quality)) {
        error = "--quality takes 1 to 100";
        return false;
      }
      if (a == "--format") {
        int f = -1;
        for (int k = 0; k < 5; ++k)
          if (std::strcmp(v, velquin::kOutputFormats[k]) == 0) f = k;
        if (f < 0) {
          error = "--format takes auto, jpg, bmp, png or tif";
          return false;
        }
        o.format = f;
      }
      if (a == "--dest") o.dest = v;
    } else if (a.rfind("--", 0) == 0) {
      error = "unknown option " + a;
      return false;
    } else {
      o.files.push_back(a);
    }
  }
  if (o.type < 0) error = "--type is required";
  else if (o.dest.empty()) error = "--dest is required";
  else if (o.files.empty()) error = "no source files";
  // Only the sphere aspect conversions read an option.
  else if (o.type < 3 && o.option != 0) error = "--option applies to --type 3 and 4 only";
  return error.empty();
}

wxString Absolute(const std::string& path) {
  wxFileName name(wxString::FromUTF8(path));
  name.MakeAbsolute();
  return name.GetFullPath();
}

// Writes each task's log record as the dialog does, and counts the results.
class Receiver : public wxEvtHandler {
 public:
  bool TryBefore(wxEvent& event) override {
    if (event.GetEventType() == vqEVT_TASK_OVER) {
      auto& over = static_cast<vqTaskOverEvent&>(event);
      velquin::AppendTransactionLogRecord(over, wxDateTime::Now());
      if (over.Status == 0) {
        ++ok;
      } else {
        ++failed;
        std::fprintf(stderr, "task %d: %s\n", over.TaskIndex + 1,
                     over.Reason.utf8_string().c_str());
      }
    } else if (event.GetEventType() == vqEVT_TRANSACTION_OVER) {
      result = static_cast<vqTransactionOverEvent&>(event).Result;
      over = true;
    }
    return true;
  }
  int ok = 0;
  int failed = 0;
  int result = 1;  // until the transaction-over event arrives
  bool over = false;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!Parse(argc, argv, options, error)) {
    std::fprintf(stderr, "convert_layout: %s\n", error.c_str());
    return 2;
  }
  wxInitializer init;
  if (!init.IsOk()) return 2;
  wxInitAllImageHandlers();
  std::vector<wxString> sources;
  for (const std::string& f : options.files) sources.push_back(Absolute(f));
  const wxString dest = velquin::WithTrailingSlash(Absolute(options.dest));
  wxString folder_name;
  try {
    velquin::CheckInputs(options.type, sources, dest);
    velquin::CheckOutputFormat(options.format, sources);
    folder_name = velquin::MakeOutputFolder(dest, wxDateTime::Now());
  } catch (const velquin::StConv_Constraints& failure) {
    std::fprintf(stderr, "convert_layout: %s\n", failure.GetMessage().utf8_string().c_str());
    return 1;
  }
  velquin::StandardizationSettings settings;
  settings.conversion_type = options.type;
  settings.option_index = options.option;
  settings.jpeg_quality = options.quality;
  settings.transaction_name = folder_name.Left(folder_name.length() - 1);
  const std::string temp = VQ::Platform::ProgramTempDir();
  std::vector<velquin::ConversionGroup> groups = velquin::BuildConversionGroups(
      options.type, sources, options.format, dest, folder_name, wxString::FromUTF8(temp));
  const std::size_t tasks = groups.size();

  Receiver receiver;
  velquin::StandardizationJob::SetFinalPauseMilliseconds(0);
  VQ::Bench::ResetPeakRss();
  const auto start = std::chrono::steady_clock::now();
  {
    velquin::StandardizationJob job(&receiver, std::move(groups), settings);
    job.execute();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double peak_mb = static_cast<double>(VQ::Bench::PeakRss()) / (1024.0 * 1024.0);
  // One queued event per call; the transaction-over event comes last.
  for (std::size_t i = 0; i < tasks + 1 && !receiver.over; ++i) {
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
  }
  // The memory goal: the cached images' budget and 100 MB for everything else.
  const double target_mb =
      static_cast<double>(CFImageManager::Instance().MemoryBudget()) / (1024.0 * 1024.0) + 100.0;
  std::printf("tasks=%zu ok=%d failed=%d folder=%s time_s=%.3f peak_rss_mb=%.1f target_mb=%.1f\n",
              tasks, receiver.ok, receiver.failed, (dest + folder_name).utf8_string().c_str(),
              seconds, peak_mb, target_mb);
  VQ::Platform::RemoveProgramTempDir();
  const bool all_ok = receiver.result == 0 && receiver.failed == 0 &&
                      receiver.ok == static_cast<int>(tasks);
  return all_ok ? 0 : 1;
}
