#pragma once
// The panorama type panel apart from its windows: which type and centre the radio buttons
// send, the preset and typed output heights, the remembered height that a cleared field gets
// back, and what a refresh from the document shows. The window implements PanoTypeView and
// hands each of its events to one call here. GUI thread only.
#include <wx/string.h>

#include <cstdint>

namespace velquin {

// The document's answer to the panorama query.
struct PanoInfo {
  bool pano_ready = false;
  bool stitched_here = false;  // stitched in this document; with pano_ready: the height may be edited
  int type = 0;                // 0 spherical, 1 cubic, 2 cylindrical, 3 little planet
  bool is_minus90 = false;     // a little planet is centred on the nadir
  int width = 0, height = 0;          // output size; 0 without a panorama
  int max_width = 0, max_height = 0;  // the default size of the type ("Preview Size")
  int best_height = 0;                // the height of "Maximun Size"; 0 without one
};

// The preset heights of the "Recommended" menu, and the typed one.
enum PanoHeightKind { kLowQuality = 0, kMediumQuality = 1, kHighQuality = 2, kMaximumSize = 3,
                      kCustomHeight = 4 };

class PanoTypeView {
 public:
  virtual ~PanoTypeView() = default;
  // The selected type button, -1 when none is.
  virtual int SelectedType() const = 0;
  virtual bool NadirSelected() const = 0;
  virtual void SelectType(int type) = 0;
  virtual void SelectCentre(bool nadir) = 0;
  virtual void EnableRecommended(bool enable) = 0;
  // The "Recommended" button names what the size fields show: one of its sizes, or a size
  // of the user's own (typed, or carried over from an earlier project).
  virtual void ShowCustomSize(bool custom) = 0;
  virtual wxString HeightText() const = 0;
  // Without a text event.
  virtual void SetWidthText(const wxString& text) = 0;
  // With `raise_event` the field's text event comes back to HeightEdited before this returns.
  virtual void SetHeightText(const wxString& text, bool raise_event) = 0;
  virtual void EnableSizeFields(bool width, bool height) = 0;
  virtual void SetPreviewText(const wxString& text) = 0;
  // The document's panorama query, sent synchronously.
  virtual PanoInfo QueryPanoInfo() = 0;
  // The change events, sent synchronously.
  virtual void SendPanoType(int type, int planet_up) = 0;
  virtual void SendPanoHeight(int kind, int height) = 0;
};

class PanoTypePresenter {
 public:
  explicit PanoTypePresenter(PanoTypeView& view) : view_(view) {}

  uint32_t remembered_height() const { return remembered_height_; }

  // A type or centre button was clicked: sends the selected type, and for a little planet
  // whether the zenith is chosen. Throws std::runtime_error "pano type error" when no type
  // button is selected.
  void TypeChosen();
  void PresetChosen(int kind);
  // Every change of the height field: a non-zero leading number is sent as the custom
  // height; otherwise nothing is sent and the width shows "0".
  void HeightEdited();
  // An empty or zero height field gets the remembered height back (sent again through the
  // field's text event).
  void HeightFocusLost();
  // Shows the document's answer.
  void Refresh();
  // Only the preview line, from a new query.
  void RefreshPreview();
  // The nadir and zenith buttons are usable while the little planet is selected.
  bool CentreButtonsEnabled() const { return view_.SelectedType() == 3; }

  // Whether `height` is one of the "Recommended" menu's heights for the panorama type.
  static bool IsRecommendedHeight(const PanoInfo& info, int height);
  // The leading decimal number of a text (0 when there is none), at most 4294967295.
  static uint32_t LeadingNumber(const wxString& text);
  // "Preview Size: W × H", "Preview Size" translated.
  static wxString PreviewText(int width, int height);

 private:
  PanoTypeView& view_;
  uint32_t remembered_height_ = 0;
};

}  // namespace velquin
