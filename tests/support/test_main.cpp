// Entry of the headless test binaries: the GUI library's base initialised, no display, and
// passive OpenMP waiting as in the programs (test programs run many at a time).
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "platform/threads.h"

int main(int argc, char** argv) {
  VQ::Platform::ChoosePassiveWaiting(argv);
  ::testing::InitGoogleTest(&argc, argv);
  wxInitializer init;
  if (!init.IsOk()) return 2;
  return RUN_ALL_TESTS();
}
