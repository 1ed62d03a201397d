// The program a user starts: the GUI library's entry with the application's factory.
#include <wx/app.h>

#include "velquin/app/velquin_app.h"

wxIMPLEMENT_WX_THEME_SUPPORT

namespace {
wxAppInitializer g_app_initializer(&VelquinApp::Create);
}

int main(int argc, char** argv) { return wxEntry(argc, argv); }
