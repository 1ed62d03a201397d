#pragma once
// StandardizationJob runs one batch layout conversion (a transaction) on an executer thread of
// the job pool: one task per conversion group, each converting one source (or six cube faces)
// into one or six files. It reaches the dialog only by queuing events: task progress while a
// task runs, one task-over event per task, and one transaction-over event at the end, 1500 ms
// after the last task. A failing task is reported and the next group starts.
//
// Cancel: the job's own flag (VQ::ThreadPool::Job::Cancel) or its cancel token, a shared flag
// the progress events carry so that the dialog can cancel without holding the job.
//
// Threads: built on the GUI thread, then owned and run by the pool.
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "threadpool/job.h"

namespace velquin {

// One task: [0] temporary folder, [1] output folder ending with "/", [2] output extension,
// [3] output file name, [4..] the input path(s): six faces for type 0, else one.
using ConversionGroup = std::vector<wxString>;

// What the dialog hands to the job.
struct StandardizationSettings {
  int jpeg_quality = 95;  // 1 to 100
  int conversion_type = 0;  // 0 faces -> 6:1, 1 6:1 -> faces, 2 1:6 -> 6:1, 3 1:1 -> 2:1, 4 2:1 -> 1:1
  int option_index = 0;  // 0 to 2; read only by the sphere aspect conversions
  wxString gpu_dir;      // carried, not read
  wxString program_dir;  // carried, not read
  wxString transaction_name;  // "_stconv" + %Y%m%d%H%M%S; names the log
};

struct StandardizationTaskResult {
  int status = 0;  // 0 done, -1 failed, -2 cancelled
  wxString reason;
  int conversion_type = 0;
  int task_index = 0;
  int task_count = 0;
  wxString output_folder;
  wxString log_file_name;  // transaction name + ".log"
  std::vector<wxString> files;  // inputs, then outputs
};

// The labels of the five conversion types, untranslated, in code order.
extern const char* const kConversionTypeLabels[5];
// The suffixes of the six face files, in strip order.
extern const char* const kCubeFaceSuffixes[6];

class StandardizationJob : public VQ::ThreadPool::Job {
 public:
  class CancelException : public std::exception {
   public:
    const char* what() const noexcept override { return "Cancelled"; }
  };

  StandardizationJob(wxEvtHandler* handler, std::vector<ConversionGroup> groups,
                     const StandardizationSettings& settings);
  ~StandardizationJob() override;

  void execute() override;

  StandardizationTaskResult ProcessGroup(const ConversionGroup& group, int index);
  // Percent clamped to 0..99; nothing without a handler.
  void PostTaskProgress(int percent, int index, const wxString& message);
  void PostTaskOver(const StandardizationTaskResult& result, int index);
  // Throws CancelException when the run was cancelled.
  void CheckCancel() const;
  bool Cancelled() const;

  int JpegQuality() const { return settings_.jpeg_quality; }
  const StandardizationSettings& Settings() const { return settings_; }
  const std::shared_ptr<std::atomic<bool>>& CancelToken() const { return token_; }

  // The pause before the transaction-over event, for every job made afterwards (tests).
  static void SetFinalPauseMilliseconds(int ms);

 private:
  std::vector<ConversionGroup> groups_;
  int reserved_ = -1;
  StandardizationSettings settings_;
  std::shared_ptr<std::atomic<bool>> token_;
  int pause_ms_;
};

// The run's percent from a task's: p / n + i / n x 100, truncated, at most 99.
int OverallPercent(int percent, int task_index, int task_count);

// The output path of code 1's face k: the suffix before the extension.
wxString CubeFacePath(const wxString& output, int k);

}  // namespace velquin
