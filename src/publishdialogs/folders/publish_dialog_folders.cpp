#include "publishdialogs/folders/publish_dialog_folders.h"

wxString PublishPanoramaDlg::DefaultOutputDir;
wxString PublishPanoramaDlg::MessageCaption;
