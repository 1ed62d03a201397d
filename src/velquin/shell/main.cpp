// The program a user starts: the GUI library's entry with the application's factory. Its
// OpenMP threads wait passively (platform/threads.h), which holds up beside other programs.
#include <wx/app.h>

#include "platform/memory.h"
#include "platform/threads.h"
#include "velquin/app/velquin_app.h"

wxIMPLEMENT_WX_THEME_SUPPORT

namespace {
wxAppInitializer g_app_initializer(&VelquinApp::Create);
}

int main(int argc, char** argv) {
  VQ::Platform::ChoosePassiveWaiting(argv);
  VQ::Platform::ReturnLargeBlocksAtOnce();
  const int code = wxEntry(argc, argv);
  // A start that handed its project to the running instance has done its work.
  return VelquinApp::HandedOver() ? 0 : code;
}
