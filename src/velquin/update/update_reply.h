#pragma once
// The update check's exchange with the maker's update server, without any window: the form
// body it posts and the reply grammar (the text between the reply's braces), and the address
// its "Learn more" button may open. Any thread.
#include <wx/string.h>

namespace velquin {

// The update server's form page.
inline constexpr char kUpdatePath[] = "/ForSoftware/checkUpdate.aspx";
// The system name the server expects (it knows no other).
inline constexpr char kUpdateSystemInfo[] = "windows";

// "Version=V&ProductName=P&SystemInfo=windows", each value percent-encoded (letters, digits
// and "-._~" keep their bytes, so the usual versions and names go as they are).
wxString UpdateRequestBody(const wxString& version, const wxString& product);

struct UpdateReply {
  int code = -1;            // 0 newer version, 1 up to date, 2 server error; -1 no answer
  wxString message;         // the dialog's info text
  wxString link;            // what the first button opens afterwards
  wxString server_version;  // trimmed; set by code 0 only
  bool ignored = false;     // code 0 with the server version equal to the ignored one
};

// Reads a reply text:
// - "SUCCESS=2": the maker's site as link, the message from after "ErrMsg=" to the next line
//   break or the end;
// - else "SUCCESS=1": the maker's site, the translated "The version you are using is the
//   latest.";
// - else "SUCCESS=0" with its fields RURL=, RInfo= and RVer= (each after one separator):
//   link RURL trimmed, message "The latest version is:" + RVer + RInfo as they stand;
// - else code -1, an empty message and `link_before` kept.
UpdateReply ParseUpdateReply(const wxString& text, const wxString& ignored_version,
                             const wxString& maker_site, const wxString& link_before);

// The address the link stands for: a web address (http, https) as it is, a relative link
// resolved against `site`; "" for anything else (file:, javascript:, other schemes).
wxString UpdateLinkAddress(const wxString& link, const wxString& site);
// Opens that address in the desktop's browser; false (nothing started) when there is none.
bool OpenUpdateLink(const wxString& link, const wxString& site);

}  // namespace velquin
