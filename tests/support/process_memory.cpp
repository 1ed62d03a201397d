/*
 * Reads this process's memory peak and I/O totals from Linux's /proc.
 */
#include "support/process_memory.h"

#include <cstring>
#include <fstream>
#include <string>

namespace VQ::Test {

// In KiB, or -1 if the line is absent; std::stol skips the padding and stops at the unit.
long PeakResidentKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  static const char kKey[] = "VmHWM:";
  while (std::getline(in, line))
    if (line.compare(0, std::strlen(kKey), kKey) == 0)
      return std::stol(line.substr(std::strlen(kKey)));
  return -1;
}

void ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// Counts bytes passed through read and write calls, cached ones included; both stay 0 if nothing
// can be read.
void ReadWrittenMiB(double& read, double& written) {
  std::ifstream in("/proc/self/io");
  std::string key;
  long long value = 0;
  read = written = 0;
  while (in >> key >> value) {
    if (key == "rchar:") read = value / 1048576.0;
    if (key == "wchar:") written = value / 1048576.0;
  }
}

}  // namespace VQ::Test
