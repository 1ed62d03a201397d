#pragma once
// The HTML page that opens a tour, FileName + ".html": the Flash page (the viewer through
// swfobject.js with the loading window's values, a notice where Flash is missing), the HTML5
// page (the viewer's scripts and style sheet, the values in a script object) and the combined
// page (desktop browsers with a Flash player to the Flash page, all others to the HTML5 page).
// Built from fixed templates; the texts a visitor reads come from the message catalogue.
//
// Every value is escaped for the place it goes: JavaScript string escapes inside script
// literals, HTML escapes in markup, so a file name or setting cannot add script to the page.
// The notice's Flash Player link leads to the tour's readme, never to a plug-in download.
//
// One writer per page, on the publish job's thread; it reads the settings only.
#include <wx/colour.h>
#include <wx/string.h>

class PublishParam;

class TourPageWriter {
 public:
  explicit TourPageWriter(const PublishParam& settings);

  // Fill their template and write it (UTF-8, no byte-order mark). Throw std::runtime_error
  // "create html file %s error" when the page cannot be written.
  void WriteFlashPage(const wxString& path);
  void WriteHtml5Page(const wxString& path);

  // The filled templates.
  wxString FlashPage() const;
  wxString Html5Page() const;

  // The loading-bar bounds of the Flash page: "0,0,0,0" without a bar, the standard bar's
  // "x,y,w,h", or "0,0,w,h" of the custom bar SWF's stage (0,0 when it cannot be read).
  wxString LoadingBarBounds() const;

  // "a,r,g,b" in decimal.
  static wxString ColourToText(const wxColour& colour);
  // The text as the body of a double-quoted JavaScript string: \ " ' < control characters and
  // the line separators escaped, so it cannot end the literal or the script element.
  static wxString JsEscape(const wxString& text);

  // Where the notice's Flash Player link leads: the tour's readme.
  wxString PlayerLinkAddress;

 private:
  const PublishParam& settings_;
};

// The combined page, which needs only FileName. Throws like the writer.
void WriteMergedPage(const PublishParam& settings, const wxString& path);
wxString MergedPage(const PublishParam& settings);
