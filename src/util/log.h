#pragma once
// Log format of the whole system: wxWidgets logging with level, time, thread id, source file,
// line and function. Modules log with wxLogError / wxLogMessage / wxLogWarning as usual.
#include <wx/log.h>

#include <string>

namespace VQ::Util {

// "MM/DD/YYYY HH:MM:SS [Level] [tid] file:line func: message"
class VqLogFormatter : public wxLogFormatter {
 public:
  wxString Format(wxLogLevel level, const wxString& msg,
                  const wxLogRecordInfo& info) const override;
};

// Text name of a level as it appears in the log ("Error", "Warning", "Message", ...).
const char* LogLevelName(wxLogLevel level);

// Opens `path` (truncated) as the process log target with the system format and every level
// enabled. Returns false when the file cannot be opened; logging then goes to stderr.
bool OpenRuntimeLog(const std::string& path);

// Closes the log file opened by OpenRuntimeLog, restoring stderr logging.
void CloseRuntimeLog();

}  // namespace VQ::Util
