// Entry of the headless test binaries: the GUI library's base initialised, no display, and
// passive OpenMP waiting as in the programs (test programs run many at a time). A failed
// assertion of the GUI library fails the running test, as in the GUI test binaries.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/init.h>
#include <wx/string.h>

#include "platform/threads.h"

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
  return RUN_ALL_TESTS();
}
