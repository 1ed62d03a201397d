#pragma once
// PanoExifPanel: the "Pano EXIF" side panel of the stitch view and the panorama view. It shows
// the document's longitude, latitude and compass (north) angle and changes them only through
// two dialogs: the map settings dialog for the position (button 3) and the north direction
// dialog for the compass (button 4). It holds no document: it reads with vqGetPanoImageEvent,
// vqGetPanoInfoEvent and vqGetGPSInfoEvent and changes with vqSetGPSInfoEvent, all sent
// synchronously to itself; the views call RefreshFromDocument.
//
// The map dialog needs the network and a web engine; it is opened through a replaceable
// runner, so tests script its results.
// GUI thread only.
#include <wx/panel.h>

#include <functional>

#include "velquin/app/language_subject.h"

class wxStaticText;
class wxTextCtrl;
namespace VQ::Widgets {
class wxCustomButton;
}

class PanoExifPanel : public wxPanel, public Observer {
 public:
  static constexpr int kLongitudeId = 0;
  static constexpr int kLatitudeId = 1;
  static constexpr int kCompassId = 2;
  static constexpr int kMapButtonId = 3;
  static constexpr int kCompassButtonId = 4;

  // What the map dialog opens with and, after it closed, what it ends with: the position and
  // its converted flag change only on OK, the zoom level and map type in every case.
  struct MapValues {
    double longitude = 0;
    double latitude = 0;
    int zoom_level = 14;
    int map_type = 0;
    bool converted = false;
  };
  // Shows the map dialog modally with `title`; true when it ended with OK.
  using MapDialogRunner =
      std::function<bool(wxWindow* parent, const wxString& title, MapValues& values)>;
  // Replaces the runner (an empty one restores the real dialog) and returns the previous one.
  static MapDialogRunner SetMapDialogRunner(MapDialogRunner runner);

  PanoExifPanel() = default;
  explicit PanoExifPanel(wxWindow* parent);
  ~PanoExifPanel() override;

  bool Create(wxWindow* parent);

  // Disabled without a valid panorama image; the compass button also for a little planet.
  void RefreshFromDocument();
  void DynamicLang() override;

  wxTextCtrl* GetLongitudeText() const { return longitude_; }
  wxTextCtrl* GetLatitudeText() const { return latitude_; }
  wxTextCtrl* GetCompassText() const { return compass_; }

 private:
  void CreateControls();
  // Synchronously, with the panel as sender; the event climbs to the document.
  void SendToSelf(wxEvent& event);

  void OnMapSettings(wxCommandEvent& event);
  void OnCompassSettings(wxCommandEvent& event);

  wxStaticText* longitude_label_ = nullptr;
  wxStaticText* latitude_label_ = nullptr;
  wxStaticText* compass_label_ = nullptr;
  wxTextCtrl* longitude_ = nullptr;
  wxTextCtrl* latitude_ = nullptr;
  wxTextCtrl* compass_ = nullptr;
  VQ::Widgets::wxCustomButton* map_button_ = nullptr;
  VQ::Widgets::wxCustomButton* compass_button_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};
