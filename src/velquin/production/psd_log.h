#pragma once
// The log hook production hands to the layered PSD writer: level 0 "warning: ", 1 "error: ",
// any other "...", followed by the message, at the message level of the application log.
// Threads: any (the log serialises itself).
#include <cstdint>

void psd_log_func(std::int32_t level, const char* message);
