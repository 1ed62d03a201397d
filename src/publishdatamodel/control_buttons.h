#pragma once
// The tool bar and the five control buttons of a published viewer (print, e-mail, help, sound
// and map): where each sits, its hints, the images of its states and the settings only one kind
// has, stored below "ControlButtons/ControlButtons" of the publish settings' General section.
// Every image path that names no existing file falls back to the kind's default image below
// PublishFolders' button image folder, one sub-folder per kind.
//
// Plain value types (copies share nothing); one thread at a time per object.
#include <wx/string.h>

#include "publishdatamodel/settings_text.h"
#include "xml/xmlnode.h"

// The viewer's tool bar, an SWF file.
struct ToolbarSettings {
  ToolbarSettings();
  void Reset();
  bool Write(const VQ::Xml::XmlNodePtr& node, const wxString& path) const;
  // Reads the keys, then CheckToolbarFile.
  bool Read(const VQ::Xml::XmlNodePtr& node, const wxString& path);
  // A tool-bar file that does not exist switches the tool bar off and is forgotten.
  void CheckToolbarFile();

  bool IsCreate = false;       // "IsCreate"
  int ButtonTicIndex = 7;      // "ButtonTicIndex": cell 0 to 8 of the 3 x 3 location grid
  wxString DefaultOpenDir;     // "DefaultOpenDir": the user's documents folder
  wxString ToolbarFile;        // "ToolbarFile": the tool-bar folder's "vqflashbar8-0.swf"
 private:
  // The stored keys with their members, in the order of the file.
  template <class Self, class Visit>
  static void VisitKeys(Self& self, Visit&& visit);
};

// The hint of one button state: "Text", the font ("FontFaceName", "FontSize", "IsBold",
// "IsItalic"), "TextColor", "BorderColor", "BackgroundColor".
struct ButtonHint {
  wxString Text;
  PublishFont Font;  // "Arial", 10 points, normal style and weight, not underlined
  PublishColour TextColor;        // black
  PublishColour BorderColor;      // black
  PublishColour BackgroundColor;  // white
};

// The images of one button state set: under the mouse, at rest, pressed.
struct ButtonImages {
  wxString Over;    // "Over": default <stem>2.png
  wxString Normal;  // "Normal": default <stem>1.png
  wxString Down;    // "Down": default <stem>3.png
};

// The base of the five kinds, held by value and never deleted through the base.
class ControlButton {
 public:
  // The keys of the base, then the toggle keys when the toggle flag is 1, then WriteExtra;
  // `path` names the button's element (no trailing '/'). The result is WriteExtra's.
  virtual bool Write(const VQ::Xml::XmlNodePtr& node, const wxString& path) const;
  // The same keys with the current values as defaults, then ReadExtra, then FillMissingImages;
  // the result is ReadExtra's.
  virtual bool Read(const VQ::Xml::XmlNodePtr& node, const wxString& path);
  // The kind's default images (and toggle images) and the defaults of its own members.
  virtual void SetDefaultImages() = 0;
  virtual bool WriteExtra(const VQ::Xml::XmlNodePtr& node, const wxString& path) const = 0;
  virtual bool ReadExtra(const VQ::Xml::XmlNodePtr& node, const wxString& path) = 0;
  // Replaces every image path that names no existing file by the kind's default for it.
  virtual void FillMissingImages() = 0;

  // The common members' defaults, then SetDefaultImages.
  void Reset();
  // 1 for the sound button (it stores its switched state), 0 for the others.
  int GetToggleFlag() const { return toggleFlag_; }

  // Where a kind's default images lie: <button image folder>/<folder>/<stem>1.png to 3.png,
  // and its toggle images likewise (none when toggleFolder is null).
  struct Kind {
    const char* folder;
    const char* stem;
    const char* toggleFolder;
    const char* toggleStem;
  };

  bool IsCreate = false;     // "IsCreate"
  int ButtonPosX = 0;        // "ButtonPosX": offset from the anchor, pixels
  int ButtonPosY = 0;        // "ButtonPosY"
  int ButtonWidth = 0;       // "ButtonWidth": size of the normal image, pixels
  int ButtonHeight = 0;      // "ButtonHeight"
  int ButtonAnchorIndex = 7; // "ButtonAnchorIndex": cell 0 to 8 of the 3 x 3 grid
  ButtonHint Hint;                 // "Hint/..."
  ButtonImages DefaultImagePath;   // "DefaultImagePath/..."
  ButtonHint SwitchedHint;         // "SwitchedHint/...": the toggle state
  ButtonImages SwitchedImagePath;  // "SwitchedImagePath/...": the toggle state

 protected:
  explicit ControlButton(int toggle_flag) : toggleFlag_(toggle_flag) {}
  ControlButton(const ControlButton&) = default;
  ControlButton& operator=(const ControlButton&) = default;
  ~ControlButton() = default;

  void SetKindImages(const Kind& kind);
  void FillMissingKindImages(const Kind& kind);

 private:
  template <class Self, class Visit>
  static void VisitKeys(Self& self, Visit&& visit);

  int toggleFlag_;
};

class ControlBtnPrint final : public ControlButton {
 public:
  ControlBtnPrint();
  void SetDefaultImages() override;
  bool WriteExtra(const VQ::Xml::XmlNodePtr& node, const wxString& path) const override;
  bool ReadExtra(const VQ::Xml::XmlNodePtr& node, const wxString& path) override;
  void FillMissingImages() override;
};

class ControlBtnEmail final : public ControlButton {
 public:
  ControlBtnEmail();
  void SetDefaultImages() override;
  bool WriteExtra(const VQ::Xml::XmlNodePtr& node, const wxString& path) const override;
  bool ReadExtra(const VQ::Xml::XmlNodePtr& node, const wxString& path) override;
  void FillMissingImages() override;

  wxString EmailAddress;  // "EmailAddress"
};

class ControlBtnHelp final : public ControlButton {
 public:
  ControlBtnHelp();
  void SetDefaultImages() override;
  bool WriteExtra(const VQ::Xml::XmlNodePtr& node, const wxString& path) const override;
  bool ReadExtra(const VQ::Xml::XmlNodePtr& node, const wxString& path) override;
  // Also forgets a help picture that does not exist.
  void FillMissingImages() override;

  wxString SourceFile;   // "SourceFile": the picture the help window shows
  int SourceAnchor = 4;  // "SourceAnchor": the help window's cell
};

class ControlBtnSound final : public ControlButton {
 public:
  ControlBtnSound();
  void SetDefaultImages() override;
  bool WriteExtra(const VQ::Xml::XmlNodePtr& node, const wxString& path) const override;
  bool ReadExtra(const VQ::Xml::XmlNodePtr& node, const wxString& path) override;
  void FillMissingImages() override;
};

class ControlBtnMap final : public ControlButton {
 public:
  ControlBtnMap();
  void SetDefaultImages() override;
  bool WriteExtra(const VQ::Xml::XmlNodePtr& node, const wxString& path) const override;
  bool ReadExtra(const VQ::Xml::XmlNodePtr& node, const wxString& path) override;
  void FillMissingImages() override;

  // The window in which the viewer shows the map.
  struct Window {
    int Width = 400;   // "ShowWindow/Width"
    int Height = 300;  // "ShowWindow/Height"
    int Location = 0;  // "ShowWindow/Location": cell 0 to 8
  } ShowWindow;
  struct Settings {
    wxString APIKey;           // "MapSettings/APIKey": published, never logged
    double Longitude = 0;      // "MapSettings/Longitude"
    double Latitude = 0;       // "MapSettings/Latitude"
    int ZoomLevel = 14;        // "MapSettigns/ZoomLevel": the file's spelling, both ways
    int MapType = 0;           // "MapSettings/MapType": 1 road map, 0 satellite
    bool IsShowToolbar = true; // "MapSettings/IsShowToolbar"
    wxString MapName;          // "MapSettings/MapName": "baidu", "bing" or the default viewer
  } MapSettings;
 private:
  // The stored keys with their members, in the order of the file.
  template <class Self, class Visit>
  static void VisitKeys(Self& self, Visit&& visit);
};

// The tool bar and the five buttons.
struct ControlButtonSet {
  void Reset();
  // At `path` + "/ControlButtons/" + "Toolbar", "PrintBtn", "EmailBtn", "HelpBtn", "SoundBtn",
  // "MapBtn", in that order; stops at the first false.
  bool Write(const VQ::Xml::XmlNodePtr& node, const wxString& path) const;
  bool Read(const VQ::Xml::XmlNodePtr& node, const wxString& path);

  ToolbarSettings Toolbar;
  ControlBtnPrint PrintBtn;
  ControlBtnEmail EmailBtn;
  ControlBtnHelp HelpBtn;
  ControlBtnSound SoundBtn;
  ControlBtnMap MapBtn;
};
