/*
 * Turns a task-over event into a plain-text record and appends it to the run's log as UTF-8. The
 * file is opened anew for each event, so records accumulate in the order the events are handled.
 */
#include "velquin/standardization/transaction_log.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "velquin/events/panel_events.h"
#include "velquin/standardization/standardization_job.h"

namespace velquin {

wxString TransactionLogRecord(const vqTaskOverEvent& event, const wxDateTime& now) {
  const wxString eol = "\r\n";
  wxString text;
  if (event.TaskIndex == 0) {
    text << "Transaction Start." << eol;
    text << "Time: " << now.Format("%Y/%m/%d %H:%M:%S") << eol;
  }
  text << wxString::Format("Group: %d", event.TaskIndex + 1) << eol;
  text << wxString::Format("Total: %d", event.TaskCount) << eol;
  // Files lists inputs before outputs, so this count is the split point: type 0 has six sources
  // and one output, type 1 the reverse. An empty list prints neither.
  const std::size_t inputs = event.ConversionType == 0 ? 6 : 1;
  text << "Source File: " << eol;
  for (std::size_t i = 0; i < inputs && i < event.Files.size(); ++i) text << event.Files[i] << eol;
  text << "Dest File: " << eol;
  for (std::size_t i = inputs; i < event.Files.size(); ++i) text << event.Files[i] << eol;
  const int type = event.ConversionType;
  text << "Convert Type: " << (type >= 0 && type < 5 ? kConversionTypeLabels[type] : "") << eol;
  text << "Convert Result: " << (event.Status == 0 ? "Success" : "failure") << eol;
  if (event.Status != 0) text << "Reason: " << eol << event.Reason << eol;
  // With a count of 3, index 2 closes the transaction; a single-task run gets header and ending in
  // one record.
  if (event.TaskIndex + 1 == event.TaskCount) text << "Transaction End!..." << eol << eol << eol;
  text << eol << eol;
  return text;
}

bool AppendTransactionLogRecord(const vqTaskOverEvent& event, const wxDateTime& now) {
  const wxString path = wxFileName(event.OutputFolder, event.LogFileName).GetFullPath();
  wxLogNull quiet;  // a log that cannot be opened loses its record silently
  wxFile file;
  if (!file.Open(path, wxFile::write_append, wxS_DEFAULT)) return false;
  const wxString record = TransactionLogRecord(event, now);
  // The buffer may point into record, which must therefore outlive the write. Its length counts
  // bytes, not characters.
  const wxScopedCharBuffer utf8 = record.utf8_str();
  file.Write(utf8.data(), utf8.length());
  return true;
}

}  // namespace velquin
