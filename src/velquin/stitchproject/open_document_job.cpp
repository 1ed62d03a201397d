/*
 * Runs ReadStitchProject on an executer thread and wraps its outcome in one event. Its percent
 * callback feeds the job's progress, and an exception of whatever type becomes result -1 with a
 * message.
 */
#include "velquin/stitchproject/open_document_job.h"

#include <exception>

#include <wx/translation.h>

#include "velquin/events/job_events.h"
#include "velquin/stitchproject/project_file.h"

namespace velquin {

OpenDocumentJob::OpenDocumentJob(wxEvtHandler* handler, const wxString& path,
                                 const wxString& product, const wxString& version)
    : Job(handler), handler_(handler), path_(path.Clone()), product_(product.Clone()),
      version_(version.Clone()) {}

void OpenDocumentJob::execute() {
  SetProgress(0);
  auto* over = new vqOpenDocumentOverEvent();
  over->Path = path_.Clone();
  StitchProjectData data;
  try {
    ReadStitchProject(path_.utf8_string(), product_, version_, data,
                      [this](int percent) { SetProgress(percent); });
    // Copied after the whole read succeeded, so a failed open delivers no half-filled project.
    over->Project = data;
    over->Result = 0;
  } catch (const OpenDocException& e) {
    over->Result = -1;
    over->Message = e.GetMessage().Clone();
  } catch (const std::exception& e) {
    over->Result = -1;
    over->Message = wxString::FromUTF8(e.what());
  } catch (...) {
    over->Result = -1;
    over->Message = wxTRANSLATE("Unknown Error!");
  }
  if (handler_) {
    // QueueEvent takes ownership of the event; without a handler it is deleted here instead.
    handler_->QueueEvent(over);
  } else {
    delete over;
  }
}

}  // namespace velquin
