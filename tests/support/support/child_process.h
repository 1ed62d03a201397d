#pragma once
// A program run as a child process with its own environment, its output kept, a time limit.
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace VQ::Test {

struct ChildResult {
  bool exited = false;     // ended on its own (not killed for its time)
  int code = -1;           // exit status, or 128 + signal
  bool timed_out = false;
  std::string out;         // standard output
  std::string err;         // standard error
};

class ChildProcess {
 public:
  // `env` changes this process's environment for the child: a value sets, nullopt unsets.
  ChildProcess(std::vector<std::string> argv,
               std::map<std::string, std::optional<std::string>> env);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start();
  bool Running();
  // Waits at most `ms`, then kills it.
  ChildResult Wait(int ms);
  pid_t pid() const { return pid_; }

 private:
  std::vector<std::string> argv_;
  std::map<std::string, std::optional<std::string>> env_;
  std::string out_path_, err_path_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

// The program `name` found on PATH, "" when it is not there.
std::string FindProgram(const std::string& name);

ChildResult RunChild(const std::vector<std::string>& argv,
                     const std::map<std::string, std::optional<std::string>>& env, int ms);

}  // namespace VQ::Test
