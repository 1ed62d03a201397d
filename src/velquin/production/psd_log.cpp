#include "velquin/production/psd_log.h"

#include <wx/log.h>
#include <wx/string.h>

void psd_log_func(std::int32_t level, const char* message) {
  const char* prefix = level == 0 ? "warning: " : level == 1 ? "error: " : "...";
  // The writer's texts are in the system's multibyte encoding.
  wxLogMessage("%s", wxString(prefix) + wxString(message ? message : "", wxConvLibc));
}
