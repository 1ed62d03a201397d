#pragma once
// TiffOptionsDlg: bit depth and compression of a panorama saved as TIFF. The depths offered go
// up to the given one (8, 16, 32), the given one preselected; compressions "None", "Deflate",
// "Packbits" (index 0 to 2), "None" until the opener selects its stored index. The opener
// reads both after OK; any other end leaves its values as they were. GUI thread only.
#include <wx/dialog.h>

class wxChoice;

class TiffOptionsDlg : public wxDialog {
 public:
  TiffOptionsDlg(wxWindow* parent, int bit_depth, const wxString& caption);

  wxChoice* GetBitDepthChoice() const { return bit_depth_; }
  wxChoice* GetCompressionChoice() const { return compression_; }
  // The depth of the selected bit-depth entry.
  int GetBitDepth() const;

 private:
  int given_depth_;
  wxChoice* bit_depth_ = nullptr;
  wxChoice* compression_ = nullptr;
};
