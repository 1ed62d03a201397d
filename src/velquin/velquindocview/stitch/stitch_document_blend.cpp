// The external smart blend of a layered stitch: the stitch job waits on its executer while the
// document runs the configured blender on its layers, and is released exactly once, cancelled
// when the blender cannot start or fails. GUI thread only.
#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <vector>

#include "threadpool/job.h"
#include "threadpool/jobexecuter.h"
#include "velquin/app/configuration.h"
#include "velquin/stitchjob/stitch_job.h"
#include "velquin/velquindocview/stitch/stitch_document.h"

SmartBlenderProcess::SmartBlenderProcess(VQ::ThreadPool::Job* job, wxEvtHandler* handler)
    : job_(job), handler_(handler) {}

void SmartBlenderProcess::OnTerminate(int, int status) {
  // Deleted by the handler of the event, or here when nobody waits for it any more.
  if (!handler_) {
    delete this;
    return;
  }
  vqSmartBlendOverEvent over;
  over.Job = dynamic_cast<AlgWrapper::StitchJob*>(job_);
  over.Process = this;
  over.Success = status == 0;
  wxPostEvent(handler_, over);
}

namespace velquin {

std::vector<wxString> SmartBlenderArguments(const wxString& program, const wxString& output,
                                            const wxArrayString& layers,
                                            const wxString& parameters) {
  std::vector<wxString> args{program, "-o", output};
  for (const wxString& layer : layers) args.push_back(layer);
  for (const wxString& extra : wxCmdLineParser::ConvertStringToArgs(parameters,
                                                                    wxCMD_LINE_SPLIT_UNIX)) {
    args.push_back(extra);
  }
  return args;
}

void ReleaseBlendJob(VQ::ThreadPool::Job* job, bool failed) {
  if (!job) return;
  if (failed && !job->IsCancelled()) job->Cancel();
  if (VQ::ThreadPool::JobExecuter* executer = job->GetExecuter()) executer->Resume();
}

void StitchDocument::OnSmartBlend(vqSmartBlendEvent& event) {
  if (event.LayerFiles.empty()) {
    wxLogMessage("smart blend: no layer files");
    ReleaseBlendJob(event.Job, true);
    return;
  }
  const Configuration::BlenderGroup::SmartBlenderGroup& blender =
      Configuration::Instance()->Blender.SmartBlender;
  const wxString program = blender.Path;
  // No shell: the program is started directly, so it must be an executable file.
  if (program.empty() || !wxFileName::FileExists(program) ||
      !wxFileName::IsFileExecutable(program)) {
    wxLogMessage("smart blend: the blender \"%s\" cannot be started", program);
    ReleaseBlendJob(event.Job, true);
    return;
  }
  const std::vector<wxString> args =
      SmartBlenderArguments(program, event.OutputPath, event.LayerFiles, blender.Param);
  std::vector<const wchar_t*> argv;
  for (const wxString& arg : args) argv.push_back(arg.wc_str());
  argv.push_back(nullptr);
  auto* process = new SmartBlenderProcess(event.Job, this);
  if (wxExecute(argv.data(), wxEXEC_ASYNC, process) == 0) {
    delete process;
    wxLogMessage("smart blend: the blender \"%s\" did not start", program);
    ReleaseBlendJob(event.Job, true);
    return;
  }
  blenders_.push_back(process);
}

void StitchDocument::DetachBlenders() {
  for (SmartBlenderProcess* process : blenders_) process->DetachHandler();
  blenders_.clear();
}

void StitchDocument::OnSmartBlendOver(vqSmartBlendOverEvent& event) {
  if (!event.Process) return;
  VQ::ThreadPool::Job* job = event.Process->GetJob();
  blenders_.erase(std::remove(blenders_.begin(), blenders_.end(), event.Process),
                  blenders_.end());
  delete event.Process;
  ReleaseBlendJob(job, !event.Success);
}

}  // namespace velquin
