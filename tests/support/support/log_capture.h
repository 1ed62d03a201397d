#pragma once
// Captures wx log records for the lifetime of the object (main thread and, after Flush, the
// records other threads buffered).
#include <wx/log.h>

#include <mutex>
#include <string>
#include <vector>

namespace VQ::Test {

struct LogRecord {
  wxLogLevel level;
  std::string text;
  std::string file;
  int line;
  std::string func;
};

class LogCapture : public wxLog {
 public:
  LogCapture();
  ~LogCapture() override;

  std::vector<VQ::Test::LogRecord> records() const;
  // True when a record at `level` contains `needle`.
  bool Contains(const std::string& needle, wxLogLevel level = wxLOG_Max) const;
  std::string AllText() const;
  void Clear();

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

 private:
  mutable std::mutex mutex_;
  std::vector<VQ::Test::LogRecord> records_;
  wxLog* previous_;
};

}  // namespace VQ::Test
