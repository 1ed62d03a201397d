#pragma once
// Diagnostic files of a render job in its work folder ("RuntimeMemStatus.txt",
// "blend_info.txt"). The folder may be shared with other users, so a planted symbolic link
// is never followed, and a file that cannot be opened only costs its diagnostics.
//
// Threads: any; each call opens its own stream.
#include <cstdio>
#include <string>

namespace VQ::Render {

// `folder` joined with `name` ('/' added when the folder does not end in one); an empty
// folder stands for the run's work folder (VQ::Platform::WorkFilePath); "" when there is none.
std::string WorkFolderPath(const std::string& folder, const char* name);

// Opens the file for writing (truncated) or appending, without following a link in its
// place. Null, after one warning that names `what` and the path, when it cannot be opened.
FILE* OpenWorkFolderFile(const std::string& folder, const char* name, bool append,
                         const char* what);

}  // namespace VQ::Render
