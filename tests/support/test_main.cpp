// Entry of the headless test binaries: the GUI library's base initialised, no display, and
// passive OpenMP waiting as in the programs (test programs run many at a time). A failed
// assertion of the GUI library fails the running test, as in the GUI test binaries. The
// program's run folder goes when the tests end, passed or failed, and run folders that killed
// test programs left behind go at the start (run_folder.h).
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/init.h>
#include <wx/string.h>

#include "platform/threads.h"
#include "support/run_folder.h"

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_string().c_str(), line)
      << "wx assertion " << cond << " failed in " << func << ": " << msg;
}

}  // namespace

int main(int argc, char** argv) {
  VQ::Platform::ChoosePassiveWaiting(argv);
  ::testing::InitGoogleTest(&argc, argv);
  wxInitializer init;
  if (!init.IsOk()) return 2;
  wxSetAssertHandler(FailOnAssert);
  const VQ::Test::RunFolderScope run_folder;
  return RUN_ALL_TESTS();
}
