#include "psd_encoder/psd_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace psd_encoder {

namespace {

void PrintToStdout(std::int32_t level, const char* message) {
  const char* prefix = level == 0 ? "warning: " : level == 1 ? "error: " : "...";
  std::printf("%s%s\n", prefix, message);
}

std::mutex& LogLock() {
  static std::mutex lock;
  return lock;
}

LogFunction& CurrentLog() {
  static LogFunction function = PrintToStdout;
  return function;
}

}  // namespace

void SetLogFunction(LogFunction function) {
  std::lock_guard<std::mutex> hold(LogLock());
  CurrentLog() = std::move(function);
}

void Log(std::int32_t level, const char* format, ...) {
  LogFunction function;
  {
    std::lock_guard<std::mutex> hold(LogLock());
    function = CurrentLog();
  }
  if (!function) return;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  function(level, buffer);
}

void PrintLogLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\n");
  std::fflush(stdout);
}

int FormatLogLine(char (&buffer)[1024], const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return n < 0 || n >= static_cast<int>(sizeof buffer) ? -1 : n;
}

}  // namespace psd_encoder
