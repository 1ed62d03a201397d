#pragma once
// The program's private temporary folder (the run folder): one mkdtemp sub-folder (0700)
// "velquin-XXXXXX" inside the configured temporary folder, holding swap files and scratch work.
// Only this sub-folder is ever removed, never the configured folder itself. Thread-safe.
//
// A run folder tells whether its process still runs: its owner file "owner.lock" (holding the
// process id, for people) is locked (flock) by the process for as long as it lives, and the
// lock goes with the process however it ends. The file appears already locked (it is locked
// under another name and renamed), so an unlocked owner file always means a process that is
// gone.
#include <string>

namespace VQ::Platform {

// Creates the private folder inside `configured` (or $TMPDIR, or /tmp, when empty) unless one
// exists already, and returns it; "" when it cannot be created.
std::string InitProgramTempDir(const std::string& configured = {});

// The private folder, created on first use inside $TMPDIR or /tmp.
std::string ProgramTempDir();

// `name` inside the work folder `folder` ('/' added when it does not end in one), or inside
// the private folder when `folder` is empty, so that work files never land in the process's
// current folder; "" when the private folder cannot be created.
std::string WorkFilePath(const std::string& folder, const std::string& name);

// Removes the private folder with everything in it; the next use creates a new one.
bool RemoveProgramTempDir();

// Removes, with everything in them, the run folders inside `base` (or $TMPDIR, or /tmp, when
// empty) whose process is gone: folders of this user whose owner file nobody holds. A folder
// with a live owner, without an owner file, of another user, or a link is left alone, as is
// everything else in `base`. The number of folders removed.
int RemoveStaleRunDirs(const std::string& base = {});

}  // namespace VQ::Platform
