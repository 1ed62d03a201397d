/*
 * Collects wx log messages as the active log target between construction and destruction, so tests
 * can search them. Worker threads may log meanwhile; the mutex guards the records.
 */
#include "support/log_capture.h"

namespace VQ::Test {

LogCapture::LogCapture() {
  previous_ = wxLog::SetActiveTarget(this);
  wxLog::SetLogLevel(wxLOG_Max);
  wxLog::SetVerbose(true);
}

LogCapture::~LogCapture() {
  wxLog::SetActiveTarget(previous_);
}

void LogCapture::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.push_back({level, msg.utf8_string(), info.filename ? info.filename : "", info.line,
                      info.func ? info.func : ""});
}

std::vector<VQ::Test::LogRecord> LogCapture::records() const {
  // Brings in messages wx holds back from other threads. It must precede the lock: flushing calls
  // DoLogRecord, which takes the same mutex.
  wxLog::FlushActive();
  std::lock_guard<std::mutex> lock(mutex_);
  return records_;
}

bool LogCapture::Contains(const std::string& needle, wxLogLevel level) const {
  for (const auto& r : records()) {
    // wxLOG_Max stands for any level here.
    if ((level == wxLOG_Max || r.level == level) && r.text.find(needle) != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::string LogCapture::AllText() const {
  std::string all;
  for (const auto& r : records()) all += r.text + "\n";
  return all;
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.clear();
}

}  // namespace VQ::Test
