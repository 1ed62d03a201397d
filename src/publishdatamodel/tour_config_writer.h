#pragma once
// The viewer configuration of a tour: one XML document telling the published viewer (Flash or
// HTML5) everything about the tour (system options, the main window with its scene viewer and
// loading bar, the control buttons, pop-up windows, tool bar, the scene with its view limits and
// multi-resolution layout, and the map). It is built from fixed templates and the publish
// settings, written as UTF-8 and then scrambled in place (config_scrambler.h).
//
// Every text value is XML-escaped where it is inserted (the e-mail address twice, inside the
// escaped mail-to action), so no setting can change the document's structure. The web link is
// published only when it is an http or https address.
//
// One writer per file written; it runs on the publish job's thread and reads the settings only.
#include <wx/string.h>

#include <array>

class PublishParam;

class TourConfigWriter {
 public:
  enum class Variant { Flash, Html5 };

  explicit TourConfigWriter(const PublishParam& settings);

  // Builds the Flash document, writes it to `path` ("config_" + FileName + ".bin" in the tour
  // folder) and scrambles it. Throws std::runtime_error ("create config file %s error", or the
  // scrambler's).
  void WriteFlashConfig(const wxString& path);
  // The same for HTML5 ("config_" + FileName + ".js").
  void WriteHtml5Config(const wxString& path);

  // The scene values of the variant, then WriteNodes: Document holds the plain configuration.
  void BuildDocument(Variant variant);
  // The node writers in their order, then AssembleDocument.
  void WriteNodes(Variant variant);
  void AssembleDocument(Variant variant);

  // Node writers: each fills its node texts when its control is created, else leaves them empty.
  void WritePrintButton();
  void WriteEmailButton();
  void WriteHelpButton();  // also the help window
  void WriteMapNodes();    // the map container, the map button and the map node
  void WriteSoundButton();
  void WriteToolbarContainer();

  // "Sphere", "Cube", "Cylindrical" or "StillImage" for the Flash viewer.
  wxString GetSceneKind() const;
  // Width, height and block size of the scene images.
  wxString GetFlashDetailInfo() const;
  wxString GetHtml5DetailInfo() const;
  // The nine view values as the configuration carries them: pans of a cylinder shifted by half
  // of what its field of view lacks of 360 degrees, the vertical fields of view turned into
  // horizontal ones for the configured viewer size.
  std::array<double, 9> GetViewLimits() const;
  // The horizontal field of view, degrees, of a viewer `width` x `height` whose vertical one is
  // `vfov_degrees`.
  static double ViewerHfov(int width, int height, double vfov_degrees);

  int LevelCount = -1;  // multi-resolution levels of the scene, -1 for a single image
  wxString SceneKind;
  wxString VtEncrypt;
  wxString DetailInfo;
  wxString Document;
  wxString MapContainerNode;
  wxString PrintButtonNode;
  wxString EmailButtonNode;
  wxString HelpButtonNode;
  wxString MapButtonNode;
  wxString SoundButtonNode;
  wxString ToolbarNode;
  wxString HelpWindowNode;
  wxString MapNode;

 private:
  void Write(Variant variant, const wxString& path);

  const PublishParam& settings_;
};
