/*
 * Writes the form text of an update request, reads the server's marker-and-field answer and opens
 * the link it yields. Parsing only fills an UpdateReply; a link is checked later, in
 * UpdateLinkAddress, before the desktop gets it.
 */
#include "velquin/update/update_reply.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/uri.h>

#include "platform/launcher.h"

namespace velquin {
namespace {

wxString Encoded(const wxString& value) {
  return wxString::FromUTF8(VQ::Platform::PercentEncode(value.utf8_string()).c_str());
}

wxString Trimmed(wxString s) {
  s.Trim(true);
  s.Trim(false);
  return s;
}

// The fields of a "SUCCESS=0" reply; `text` holds the marker.
void ReadNewerVersion(const wxString& text, const wxString& ignored_version, UpdateReply& reply) {
  wxString copy = text;
  // For "SUCCESS=0 RURL=a.htm RInfo=Faster RVer=3.2" the rest has RURL= at 1 and RInfo= at 12. The
  // link is "a.htm", and erasing 11 characters from 0 leaves " RInfo=Faster RVer=3.2".
  copy.erase(copy.find("SUCCESS=0"), 9);
  const size_t u = copy.find("RURL=");
  if (u != wxString::npos) {
    // The URL ends at the nearest field after it, or at the end.
    size_t end = copy.length();
    for (const size_t at : {copy.find("RInfo="), copy.find("RVer=")}) {
      if (at != wxString::npos && at >= u && at < end) end = at;
    }
    reply.link = Trimmed(copy.substr(u + 5, end - (u + 5)));
    // The field goes with its leading separator; the separator before the next stays.
    const size_t from = u == 0 ? 0 : u - 1;
    copy.erase(from, end - u);
  }
  const size_t i = copy.find("RInfo=");
  const size_t v = copy.find("RVer=");
  wxString info, version;
  // RInfo= counts only when it stands before RVer=, and the version runs to the end of the text,
  // so RVer= has to be the last field.
  if (i != wxString::npos && v != wxString::npos && v >= i + 6) info = copy.substr(i + 6, v - (i + 6));
  if (v != wxString::npos) version = copy.substr(v + 5);
  reply.server_version = Trimmed(version);
  // An exact comparison of the trimmed version, the same form in which the dialog stores it.
  reply.ignored = reply.server_version == ignored_version;
  reply.message = wxString::Format(_("The latest version is:%s%s"), version, info);
}

}  // namespace

// Both values are encoded because a raw & or = would split the form; kUpdateSystemInfo goes in as
// it is and must already suit a form.
wxString UpdateRequestBody(const wxString& version, const wxString& product) {
  return "Version=" + Encoded(version) + "&ProductName=" + Encoded(product) +
         "&SystemInfo=" + kUpdateSystemInfo;
}

UpdateReply ParseUpdateReply(const wxString& text, const wxString& ignored_version,
                             const wxString& maker_site, const wxString& link_before) {
  UpdateReply reply;
  reply.link = link_before;
  // The markers are tried in the order 2, 1, 0 and the first found wins. With none of them the
  // link stays link_before and the other fields keep their defaults.
  if (text.find("SUCCESS=2") != wxString::npos) {
    reply.code = 2;
    reply.link = maker_site;
    const size_t at = text.find("ErrMsg=");
    if (at != wxString::npos) {
      const wxString rest = text.substr(at + 7);
      const size_t line_end = rest.find_first_of("\r\n");
      reply.message = line_end == wxString::npos ? rest : rest.substr(0, line_end);
    }
  } else if (text.find("SUCCESS=1") != wxString::npos) {
    reply.code = 1;
    reply.link = maker_site;
    reply.message = _("The version you are using is the latest.");
  } else if (text.find("SUCCESS=0") != wxString::npos) {
    reply.code = 0;
    ReadNewerVersion(text, ignored_version, reply);
  }
  return reply;
}

// A web address passes unchanged and a link with any other scheme gives an empty string. A
// relative link is resolved against the site: "new.htm" on a site page /a/b.htm becomes
// /a/new.htm, and the result is tested again.
wxString UpdateLinkAddress(const wxString& link, const wxString& site) {
  if (link.empty()) return wxString();
  if (VQ::Platform::IsWebAddress(link.utf8_string())) return link;
  const wxURI uri(link);
  if (uri.HasScheme() || !VQ::Platform::IsWebAddress(site.utf8_string())) return wxString();
  wxURI resolved(uri);
  resolved.Resolve(wxURI(site));
  const wxString address = resolved.BuildURI();
  return VQ::Platform::IsWebAddress(address.utf8_string()) ? address : wxString();
}

// Returns false for a refused link, otherwise what the desktop call reports.
bool OpenUpdateLink(const wxString& link, const wxString& site) {
  const wxString address = UpdateLinkAddress(link, site);
  if (address.empty()) {
    wxLogMessage("Not a web address, not opened: %s", link);
    return false;
  }
  return VQ::Platform::OpenWithDesktop(address.utf8_string());
}

}  // namespace velquin
