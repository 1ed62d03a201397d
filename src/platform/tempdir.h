#pragma once
// The program's private temporary folder: one mkdtemp sub-folder (0700) inside the configured
// temporary folder, holding swap files and scratch work. Only this sub-folder is ever removed,
// never the configured folder itself. Thread-safe.
#include <string>

namespace VQ::Platform {

// Creates the private folder inside `configured` (or $TMPDIR, or /tmp, when empty) unless one
// exists already, and returns it; "" when it cannot be created.
std::string InitProgramTempDir(const std::string& configured = {});

// The private folder, created on first use inside $TMPDIR or /tmp.
std::string ProgramTempDir();

// Removes the private folder with everything in it; the next use creates a new one.
bool RemoveProgramTempDir();

}  // namespace VQ::Platform
