#include "publishdialogs/folders/publish_dialog_folders.h"

wxString wxGoogleMapParamSetDlg::PageFolder;
wxString PublishPanoramaDlg::DefaultOutputDir;
wxString PublishPanoramaDlg::MessageCaption;
