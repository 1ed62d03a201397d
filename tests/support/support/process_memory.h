#pragma once
// This process's resident memory as Linux reports it (/proc/self/status, /proc/self/io), for
// tests and benchmarks that check how much memory or I/O a piece of work takes.

namespace VQ::Test {

// Peak resident memory (VmHWM) in KiB since the process started or the last reset; -1 when it
// cannot be read.
long PeakResidentKiB();
// Sets the peak to the current resident memory (Linux 4.0 and later), so the next peak is that
// of the work that follows.
void ResetPeakResident();
// Bytes this process has read and written through read and write calls, in MiB.
void ReadWrittenMiB(double& read, double& written);

}  // namespace VQ::Test
