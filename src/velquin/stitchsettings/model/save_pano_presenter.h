#pragma once
// The output settings panel apart from its windows: the record it edits, the three working
// values that reach the record only on "Save" (quality level, bit depth, compression index),
// and every rule between the controls: format rows, quality bands, TIFF options, output
// folder, next free name, the name check and the overwrite question. The window implements
// SavePanoView and hands each of its events to one call here. GUI thread only.
#include <wx/string.h>

#include "velquin/stitchsettings/model/save_pano_params.h"

namespace velquin {

// What the panel's controls and its dialogs do for the presenter. A setter that "raises" the
// control's text event has the event come back to the presenter before it returns.
class SavePanoView {
 public:
  virtual ~SavePanoView() = default;

  virtual int FormatSelection() const = 0;
  virtual void SelectFormat(int format) = 0;
  // Shows or hides the quality group and the bit-depth row and refits the window.
  virtual void ShowFormatRows(bool quality, bool bit_depth) = 0;
  // The shown extension (nothing until its field exists).
  virtual void SetExtensionText(const wxString& text) = 0;

  virtual wxString QualityText() const = 0;
  // Raises the text event (QualityTextChanged) only when `raise_event`.
  virtual void SetQualityText(const wxString& text, bool raise_event) = 0;
  virtual int QualitySlider() const = 0;
  virtual void SetQualitySlider(int level) = 0;
  virtual void SelectQualityPreset(int preset) = 0;
  virtual void SetBitDepthLabel(const wxString& label) = 0;

  virtual bool CubeChecked() const = 0;
  virtual void SetCube(bool checked, bool enabled) = 0;
  virtual wxString DpiText() const = 0;
  virtual void SetDpiText(const wxString& text) = 0;
  virtual wxString FileNameText() const = 0;
  // Raises the text event (FileNameChanged).
  virtual void SetFileNameText(const wxString& text) = 0;
  virtual wxString FolderText() const = 0;
  // Also the tooltip, with the caret at the end; raises the field's text event.
  virtual void SetFolderText(const wxString& text) = 0;
  virtual void EnableBrowse(bool enable) = 0;
  virtual bool SamePathChecked() const = 0;
  virtual void SetSamePath(bool checked) = 0;
  virtual bool OpenFolderChecked() const = 0;
  virtual void SetOpenFolder(bool checked) = 0;

  // Queues the news that the file name is empty, or no longer, to the panel's owner.
  virtual void PostFileNameEmpty(bool empty) = 0;
  // The TIFF options dialog opened with these values: true (and both updated) on OK.
  virtual bool AskTiffOptions(int& bit_depth, int& compression) = 0;
  // The folder chooser; "" when cancelled.
  virtual wxString AskFolder(const wxString& message, const wxString& start) = 0;
  // A message box captioned with the application title; the answer (wxOK, wxYES, wxNO).
  virtual int Ask(const wxString& text, long style) = 0;
};

class SavePanoPresenter {
 public:
  SavePanoPresenter(SavePanoView& view, const SavePanoParams& params);

  const SavePanoParams& params() const { return params_; }
  // Replaces the record without touching the controls.
  void SetParams(const SavePanoParams& params) { params_ = params; }
  int quality_level() const { return level_; }
  int bit_depth() const { return bit_depth_; }
  int compression() const { return compression_; }

  // Shows the record in every control, the working values taken from it anew; the panel's
  // creation and "Reset" alike.
  void ResetControls();

  // The control events.
  void FormatChanged();
  void QualityTextChanged();
  void QualitySliderMoved();
  void QualityPresetChosen(int preset);
  void BitDepthLinkClicked();
  void BrowseClicked();
  void SamePathToggled();
  void FileNameChanged();

  // The file-name field becomes the next free name of the folder field's folder.
  void UpdateFileName();
  // On "Save": the name check and the overwrite question, then every control into the record;
  // false (the record untouched) when the user is to stay in the dialog.
  bool TransferToParams();

 private:
  bool CheckFileName();
  void UpdateExtension();

  SavePanoView& view_;
  SavePanoParams params_;
  int level_ = 0;
  int bit_depth_ = 0;
  int compression_ = 0;
};

}  // namespace velquin
