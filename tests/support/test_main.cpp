// Entry of the headless test binaries: the GUI library's base initialised, no display.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  wxInitializer init;
  if (!init.IsOk()) return 2;
  return RUN_ALL_TESTS();
}
