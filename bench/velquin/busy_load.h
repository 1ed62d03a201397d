#pragma once
// A busy machine made on purpose: `--busy K` of the photo benchmarks runs K processes that do
// nothing but spin for as long as the run lasts, so a run shows how the pipeline holds up
// while other programs want the cores too.
//
// Threads: make it in main before any other thread starts (it forks).
#include <sys/types.h>

#include <string>
#include <vector>

namespace vqbench {

// Parses the count of a --busy argument: 0 .. 4096.
bool ParseBusyCount(const char* text, int& count);

class BusyLoad {
 public:
  // Starts `count` spinning processes (none for 0). They end with this object, and with this
  // process should it die first.
  explicit BusyLoad(int count);
  ~BusyLoad();
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;

  // The processes running; fewer than asked for when the system refused some (printed).
  int count() const { return static_cast<int>(children_.size()); }

 private:
  std::vector<pid_t> children_;
};

}  // namespace vqbench
