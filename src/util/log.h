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

// The log time-stamp format of every line.
inline constexpr char kLogTimestampFormat[] = "%m/%d/%Y %H:%M:%S";

// Opens `path` (truncated) as the process log target with the system format and every level
// enabled. The target active before is kept, not deleted, for CloseRuntimeLog. Returns false,
// changing nothing, when the file cannot be opened.
bool OpenRuntimeLog(const std::string& path);

// Closes the log file opened by OpenRuntimeLog and makes the target that was active before it
// active again (a stderr target when there was none). Does nothing without an open log file.
void CloseRuntimeLog();

}  // namespace VQ::Util
