#pragma once
// CeilingFloorPanel: the side panel through which the user covers the zenith (ceiling) or the
// nadir (floor) of a spherical or cubic panorama with a patch image, over an angle of 1 to 45
// degrees from the pole. The patch comes from an image file or from a little-planet rendering
// of the panorama cut to a disc. The panel holds no patch: it reads the document's patches
// with vqGetCeilFloorEvent and sends every change (vqSetCeilFloorEvent,
// vqSetCeilFloorDegreeEvent), all synchronously to itself; the views call
// RefreshFromDocument. It remembers the last patch file and its folder per side in the
// settings ("LastCeilingFloor/...").
// GUI thread only.
#include <wx/image.h>
#include <wx/panel.h>

#include "velquin/app/language_subject.h"

class wxChoice;
class wxMouseEvent;
class wxSpinCtrl;
class wxSpinEvent;
namespace VQ::Widgets {
class vqStaticPicture;
class wxCustomButton;
}  // namespace VQ::Widgets

class CeilingFloorPanel : public wxPanel, public Observer {
 public:
  static constexpr int kAddId = 6499;
  static constexpr int kRemoveId = 6500;
  static constexpr int kSideId = 6501;
  static constexpr int kDegreeId = 6502;
  static constexpr int kFromFileId = 6503;
  static constexpr int kFromLittlePlanetId = 6504;
  // The side choice's entries.
  static constexpr int kCeiling = 0;
  static constexpr int kFloor = 1;
  // The little planets asked for, pixels square.
  static constexpr int kLittlePlanetSize = 1024;

  CeilingFloorPanel() = default;
  explicit CeilingFloorPanel(wxWindow* parent);
  ~CeilingFloorPanel() override;

  bool Create(wxWindow* parent);

  // Enabled only while the document has a spherical or cubic panorama; shows the selected
  // side's patch and angle.
  void RefreshFromDocument();
  void DynamicLang() override;

  wxChoice* GetSideChoice() const { return side_; }
  wxSpinCtrl* GetDegreeSpin() const { return degree_; }
  VQ::Widgets::vqStaticPicture* GetPicture() const { return picture_; }
  VQ::Widgets::wxCustomButton* GetAddButton() const { return add_; }
  VQ::Widgets::wxCustomButton* GetRemoveButton() const { return remove_; }
  bool ShowsPatch() const { return shows_patch_; }

 private:
  void CreateControls();
  // Synchronously, with the panel as sender; the event climbs to the document.
  void SendToSelf(wxEvent& event);
  bool CeilingSelected() const;
  // The stored (not projected) patch and angle of the selected side.
  void ReadPatch(wxImage& image, int& degree);
  void ShowPatch(const wxImage& image, int degree);
  void SetPictureTip();
  void RemovePatch();
  // Shows `image` and sends it for the selected side at the spin control's angle.
  void ApplyPatch(const wxImage& image);
  void PopupAddMenu();
  void AddFromFile();
  void AddFromLittlePlanet();

  void OnAddButton(wxCommandEvent& event);
  void OnRemoveButton(wxCommandEvent& event);
  void OnSideChoice(wxCommandEvent& event);
  void OnDegreeSpin(wxSpinEvent& event);
  void OnAddMenu(wxCommandEvent& event);
  void OnPictureDoubleClick(wxMouseEvent& event);

  wxChoice* side_ = nullptr;
  wxSpinCtrl* degree_ = nullptr;
  VQ::Widgets::vqStaticPicture* picture_ = nullptr;
  VQ::Widgets::wxCustomButton* add_ = nullptr;
  VQ::Widgets::wxCustomButton* remove_ = nullptr;
  bool shows_patch_ = false;

  wxDECLARE_EVENT_TABLE();
};
