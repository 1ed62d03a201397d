/*
 * Runs script text as a child process through RunChild, with the extra arguments after it, so the
 * script reads them from sys.argv[1] onwards.
 */
#include "support/python.h"

#ifndef VQ_PYTHON3
#error "link vq_test_python to get the interpreter"
#endif

namespace VQ::Test {

ChildResult RunPython(const std::string& script, const std::vector<std::string>& args, int ms) {
  std::vector<std::string> argv{VQ_PYTHON3, "-c", script};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunChild(argv, {{"PYTHONDONTWRITEBYTECODE", "1"}, {"PYTHONIOENCODING", "utf-8"}}, ms);
}

}  // namespace VQ::Test
