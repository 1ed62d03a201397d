#pragma once
// Python 3 as an independent reader of what the programs write (xml.etree, zlib, zipfile).
#include <string>
#include <vector>

#include "support/child_process.h"

namespace VQ::Test {

// Runs `script` (python3 -c) with `args` as sys.argv[1:]; its output and exit code.
ChildResult RunPython(const std::string& script, const std::vector<std::string>& args = {},
                      int ms = 60000);

}  // namespace VQ::Test
