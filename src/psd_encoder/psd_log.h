#pragma once
// The PSD writer's process-wide log function and two printf-style line helpers.
// Threads: any; the log function is read and replaced under a lock.
#include <cstdint>
#include <functional>

namespace psd_encoder {

// level 0 warning, 1 error.
using LogFunction = std::function<void(std::int32_t level, const char* message)>;

// Replaces the log function for every later message (an empty one silences the writer).
// Until first replaced it prints "warning: ", "error: " or "..." and the message to stdout.
void SetLogFunction(LogFunction function);

// Formats the message (at most 1023 bytes) and hands it to the log function, if any.
void Log(std::int32_t level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// One formatted line to standard output, flushed.
void PrintLogLine(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Formats into the caller's buffer; the length, or -1 when formatting failed or did not fit.
int FormatLogLine(char (&buffer)[1024], const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

}  // namespace psd_encoder
