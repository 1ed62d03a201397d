/*
 * Moves one save's settings between a record and the controls behind SavePanoView. ResetControls
 * writes the record out, the event calls keep dependent controls in step, and TransferToParams
 * checks the name and reads the controls back. Quality level, bit depth and compression wait in
 * members until that transfer, so the record stays as it was until a save is accepted.
 * ResetControls has to run first, because these members start at 0 and not at the record's values.
 */
#include "velquin/stitchsettings/model/save_pano_presenter.h"

#include <wx/defs.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "velquin/stitchsettings/model/output_rules.h"

namespace velquin {
namespace {

wxString LevelText(int level) { return wxString::Format("%d", level); }

}  // namespace

SavePanoPresenter::SavePanoPresenter(SavePanoView& view, const SavePanoParams& params)
    : view_(view), params_(params) {}

void SavePanoPresenter::ResetControls() {
  // The format is selected first because FormatChanged and UpdateExtension read it back from the
  // view, not from the record.
  view_.SelectFormat(ValidOutputFormat(params_.Format));
  level_ = QualityLevelOfJpeg(params_.JpegCompression);
  // Raising the event runs QualityTextChanged inside this call, and that sets the slider and the
  // preset. The slider and preset handlers pass false because they set the remaining controls
  // themselves.
  view_.SetQualityText(LevelText(level_), true);
  bit_depth_ = params_.BitDepth;
  compression_ = params_.CompressType;
  view_.SetBitDepthLabel(BitDepthLabel(bit_depth_));
  view_.SetCube(params_.ConvertToCube, params_.IsCubic);
  view_.SetDpiText(wxString::FromCDouble(params_.Resolution, 2));
  view_.SetFileNameText(params_.FileName);
  view_.SetFolderText(params_.FilePath);
  view_.SetSamePath(params_.SamepathWithSrc);
  view_.SetOpenFolder(params_.OpenOutfolder);
  FormatChanged();
  view_.EnableBrowse(!params_.SamepathWithSrc);
  // Needs the folder text set above, and replaces the plain record name shown a few lines earlier.
  UpdateFileName();
  UpdateExtension();
}

void SavePanoPresenter::FormatChanged() {
  const int format = view_.FormatSelection();
  view_.ShowFormatRows(format == kJpegFormat, format == kTiffFormat);
  UpdateExtension();
}

void SavePanoPresenter::UpdateExtension() {
  view_.SetExtensionText(wxString(".") + OutputFormatAt(view_.FormatSelection()).extension);
}

void SavePanoPresenter::QualityTextChanged() {
  ParseQualityLevel(view_.QualityText(), level_);
  view_.SetQualitySlider(level_);
  view_.SelectQualityPreset(QualityPresetOfLevel(level_));
}

void SavePanoPresenter::QualitySliderMoved() {
  level_ = view_.QualitySlider();
  view_.SetQualityText(LevelText(level_), false);
  view_.SelectQualityPreset(QualityPresetOfLevel(level_));
}

void SavePanoPresenter::QualityPresetChosen(int preset) {
  // A preset whose band already holds the level leaves a finer setting alone; otherwise the level
  // jumps to the top of the chosen band.
  if (LevelInQualityPreset(level_, preset)) return;
  level_ = QualityPresetTop(preset);
  view_.SetQualityText(LevelText(level_), false);
  view_.SetQualitySlider(level_);
}

void SavePanoPresenter::BitDepthLinkClicked() {
  if (view_.FormatSelection() != kTiffFormat) return;
  // The dialog edits copies, so cancelling leaves both working values as they were.
  int depth = bit_depth_, compression = compression_;
  if (!view_.AskTiffOptions(depth, compression)) return;
  bit_depth_ = depth;
  compression_ = compression;
  view_.SetBitDepthLabel(BitDepthLabel(bit_depth_));
}

void SavePanoPresenter::BrowseClicked() {
  const wxString folder = view_.AskFolder(_("pick directory"), view_.FolderText());
  if (folder.empty()) return;
  view_.SetFolderText(folder);
  UpdateFileName();
}

// Unticking only frees the browse button; the folder shown stays until another is picked.
void SavePanoPresenter::SamePathToggled() {
  if (!view_.SamePathChecked()) {
    view_.EnableBrowse(true);
    return;
  }
  view_.EnableBrowse(false);
  view_.SetFolderText(FolderOf(params_.SourcePath));
  UpdateFileName();
}

void SavePanoPresenter::FileNameChanged() { view_.PostFileNameEmpty(view_.FileNameText().empty()); }

// Starts from the record's name, not the field's, so repeated calls do not build on an earlier
// result, and a typed name gives way when the folder changes.
void SavePanoPresenter::UpdateFileName() {
  view_.SetFileNameText(NextFreeFileName(view_.FolderText(), params_.FileName));
}

bool SavePanoPresenter::CheckFileName() {
  const wxString folder = view_.FolderText();
  const wxString name = view_.FileNameText();
  const wxString extension = OutputFormatAt(view_.FormatSelection()).extension;
  const wxString path = ComposeOutputPath(folder, name, extension);
  if (path.empty()) {
    view_.Ask(_("#0002001 Invalid file name or path."), wxOK | wxICON_ERROR);
    return false;
  }
  bool exists = false;
  // The box can be ticked while disabled, so IsCubic is asked too. The search stops at the first
  // face that exists, since one is enough to ask the question.
  if (view_.CubeChecked() && params_.IsCubic) {
    for (const wxString& face : CubeFacePaths(folder, name, extension)) {
      if (wxFileName::Exists(face)) {
        exists = true;
        break;
      }
    }
  } else {
    exists = wxFileName::Exists(path);
  }
  if (!exists) return true;
  const wxString question =
      wxString::Format(_("#0002002 File %s already exists, would you like to replace it? "), path);
  return view_.Ask(question, wxYES_NO | wxICON_QUESTION) != wxNO;
}

bool SavePanoPresenter::TransferToParams() {
  // Checked before the first assignment, so a refusal leaves the record whole.
  if (!CheckFileName()) return false;
  params_.Format = ValidOutputFormat(view_.FormatSelection());
  ParseQualityLevel(view_.QualityText(), level_);
  params_.JpegCompression = JpegOfQualityLevel(level_);
  // With 16 bits chosen for TIFF and the format then switched to JPEG, the record gets 8, while
  // the compression index is stored for every format.
  params_.BitDepth = params_.Format == kTiffFormat ? bit_depth_ : 8;
  params_.CompressType = compression_;
  params_.ConvertToCube = view_.CubeChecked();
  double dpi = 0;
  // Text that is not a number keeps the old resolution. Both directions use a decimal point
  // whatever the locale: 300 is shown as 300.00 and read back as 300.
  if (view_.DpiText().ToCDouble(&dpi)) params_.Resolution = dpi;
  params_.FileName = view_.FileNameText();
  params_.FilePath = view_.FolderText();
  params_.SamepathWithSrc = view_.SamePathChecked();
  params_.OpenOutfolder = view_.OpenFolderChecked();
  return true;
}

}  // namespace velquin
