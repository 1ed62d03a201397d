#pragma once
// The single-photo editing panels' message boxes: through the prompts in force, without
// parent, captioned with the application title, with an OK button. GUI thread only.
#include <exception>

#include <wx/defs.h>
#include <wx/string.h>

namespace velquin {

// `text` is translated by the caller.
void ShowPanelMessage(const wxString& text, long icon = wxICON_INFORMATION);

// The message for a photo that could not be read (for the image circle search or the lens
// recalculation): the reader's words.
void ShowPhotoReadFailure(const std::exception& error);

}  // namespace velquin
