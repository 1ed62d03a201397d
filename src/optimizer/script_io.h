#pragma once
// Files of the optimiser work folder (scripts and control-point selections, kept for
// inspection) and the text formatting the script writers share.
//
// The work folder is private to the user (0700, created by the parameter set's code); files
// in it have fixed names, so they are opened without following symlinks. Any thread.
#include <cstdarg>
#include <string>

// Replaces `path` with `text`. False (with a message on standard output) when the file cannot
// be opened or written; a symlink at `path` is refused, not followed.
bool WriteWorkFile(const std::string& path, const std::string& text);

// The whole file at `path`. False and "error in find file" on standard output when it cannot
// be opened or read; `text` is then empty.
bool ReadScriptFile(const std::string& path, std::string& text);

// printf-style append, the formats the script lines are written with.
void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
