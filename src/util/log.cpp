/*
 * Turns log records into text lines and switches the process-wide wxLog target to a file and back.
 * OpenRuntimeLog keeps the displaced target in g_previous, and CloseRuntimeLog reinstates it. Both
 * work on the same two unlocked globals, so their calls must not overlap.
 */
#include "util/log.h"

#include <cstdio>
#include <ctime>

namespace VQ::Util {
namespace {
FILE* g_file = nullptr;
wxLog* g_previous = nullptr;  // the target active before the log file's
}

const char* LogLevelName(wxLogLevel level) {
  switch (level) {
    case wxLOG_FatalError: return "Fatal";
    case wxLOG_Error: return "Error";
    case wxLOG_Warning: return "Warning";
    case wxLOG_Message: return "Message";
    case wxLOG_Status: return "Status";
    case wxLOG_Info: return "Info";
    case wxLOG_Debug: return "Debug";
    case wxLOG_Trace: return "Trace";
    default: return "Log";
  }
}

wxString VqLogFormatter::Format(wxLogLevel level, const wxString& msg,
                                const wxLogRecordInfo& info) const {
  const std::time_t secs = static_cast<std::time_t>(info.timestampMS / 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%m/%d/%Y %H:%M:%S", &tm);
  wxString file = info.filename ? wxString::FromUTF8(info.filename) : wxString("?");
  // The search runs from the end, so "src/util/log.cpp" is shown as "log.cpp".
  const int slash = file.Find('/', true);
  if (slash != wxNOT_FOUND) file = file.Mid(slash + 1);
  return wxString::Format("%s [%s] [%lu] %s:%d %s: %s", stamp, LogLevelName(level),
                          static_cast<unsigned long>(info.threadId), file, info.line,
                          info.func ? wxString::FromUTF8(info.func) : wxString("?"), msg);
}

bool OpenRuntimeLog(const std::string& path) {
  CloseRuntimeLog();
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return false;
  g_file = file;
  wxLog* target = new wxLogStderr(g_file);
  // SetFormatter hands back the formatter it replaces, which the caller then owns.
  delete target->SetFormatter(new VqLogFormatter);
  g_previous = wxLog::SetActiveTarget(target);
  wxLog::SetLogLevel(wxLOG_Max);
  wxLog::SetVerbose(true);
  wxLog::SetTimestamp(kLogTimestampFormat);
  return true;
}

void CloseRuntimeLog() {
  if (!g_file) return;
  wxLog::FlushActive();
  wxLog* previous = g_previous;
  g_previous = nullptr;
  // Without an earlier target, a stderr one with the same line format takes over.
  if (!previous) {
    previous = new wxLogStderr();
    delete previous->SetFormatter(new VqLogFormatter);
  }
  // The file target must be out of use before fclose, because it writes through g_file but does
  // not close it.
  delete wxLog::SetActiveTarget(previous);
  std::fclose(g_file);
  g_file = nullptr;
}

}  // namespace VQ::Util
