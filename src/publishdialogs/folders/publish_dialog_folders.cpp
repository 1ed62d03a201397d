#include "publishdialogs/folders/publish_dialog_folders.h"

wxString wxGoogleMapParamSetDlg::PageFolder;
