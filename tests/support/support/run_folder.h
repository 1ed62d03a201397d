#pragma once
// The run folder of a test program (the program's private temporary folder, made on first use
// by whatever the tests call): removed with everything in it when the scope ends, after the
// last test, whether the tests passed or failed. At the start the scope removes the run folders
// of test programs that were killed before they could (their owner lock is free); folders of
// programs still running are left alone.
//
// Threads: the program's main thread, around RUN_ALL_TESTS.
namespace VQ::Test {

class RunFolderScope {
 public:
  RunFolderScope();
  ~RunFolderScope();
  RunFolderScope(const RunFolderScope&) = delete;
  RunFolderScope& operator=(const RunFolderScope&) = delete;
};

}  // namespace VQ::Test
