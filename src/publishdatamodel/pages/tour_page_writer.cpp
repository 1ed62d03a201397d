/*
 * Builds a tour's opening pages as text and writes them to disk as UTF-8. FlashPage and Html5Page
 * each gather a list of template keys and values, share the loading window's part of it through
 * AddLoadingWindowKeys, and pass it with their template to FillTemplate; MergedPage does the same
 * from the file name alone. Settings text is escaped before it enters the list, by XmlEscape for
 * markup and by JsEscape for script strings, while numbers and colours go in bare. WritePage is
 * the shared way to disk and throws when a page cannot be stored.
 */
#include "publishdatamodel/pages/tour_page_writer.h"

#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <stdexcept>

#include "publishdatamodel/pages/tour_page_templates.h"
#include "publishdatamodel/publish_param.h"
#include "publishdatamodel/settings_text.h"
#include "publishdatamodel/tour_file_helpers.h"

using VQ::Publish::FillTemplate;
using VQ::Publish::FlagText;
using VQ::Publish::IntText;
using VQ::Publish::TemplateKeys;
using VQ::Publish::XmlEscape;

namespace {

wxString Tr(const char* text) { return wxGetTranslation(text); }

// The readme as the run copies it into the tour folder.
wxString ReadmeName() { return SafeFileName(Tr("readme.html")); }

// Only href and text are escaped here, so target must be a plain literal and text cannot carry
// markup of its own.
wxString Anchor(const wxString& href, const wxString& target, const wxString& text) {
  return "<a href=\"" + XmlEscape(href) + "\" target=\"" + target + "\">" + XmlEscape(text) +
         "</a>";
}

wxString ReadmeLink() { return Anchor(ReadmeName(), "_self", Tr("click here")); }

wxString Title() { return XmlEscape(Tr("Virtual Tour Created By Tavelle")); }

void WritePage(const wxString& text, const wxString& path) {
  wxLogNull quiet;  // the failure is thrown
  wxFFile file(path, "wb");
  // The length of this buffer counts bytes, not characters, which is what Write returns;
  // text.length() would not match once a page holds non-ASCII text.
  const wxScopedCharBuffer utf8 = text.utf8_str();
  const bool ok = file.IsOpened() &&
                  file.Write(utf8.data(), utf8.length()) == utf8.length();
  // Close is tested before ok so that an opened file is closed even after a failed write. Its
  // result counts too, because buffered data may only reach the disk at that point.
  if (!(file.IsOpened() && file.Close() && ok)) {
    throw std::runtime_error(
        wxString::Format(Tr("create html file %s error"), path).utf8_string());
  }
}

wxString Bounds(int x, int y, int w, int h) {
  return wxString::Format("%d,%d,%d,%d", x, y, w, h);
}

// The values both pages take from the loading window, as script literals.
void AddLoadingWindowKeys(const LoadingWndSettings& lw, TemplateKeys& keys) {
  // An unset picture stays an empty string; prefixing it regardless would name the bare resources
  // folder.
  const wxString image =
      lw.BackgroundImgPath.empty() ? wxString() : "resources/" + SafeFileName(lw.BackgroundImgPath);
  keys.emplace_back("SO_LWIMG", TourPageWriter::JsEscape(image));
  keys.emplace_back("SO_LWBGCOLOR", TourPageWriter::ColourToText(lw.BackgroundColor));
  keys.emplace_back("SO_LWBARBGCOLOR",
                    TourPageWriter::ColourToText(lw.ProgressBarContainerColor));
  keys.emplace_back("SO_LWBARCOLOR", TourPageWriter::ColourToText(lw.ProgressBarForeColor));
}

}  // namespace

// Only a reference to the settings is kept, so they must outlive the writer, and later changes to
// them show in the next page built.
TourPageWriter::TourPageWriter(const PublishParam& settings)
    : PlayerLinkAddress(ReadmeName()), settings_(settings) {}

wxString TourPageWriter::ColourToText(const wxColour& colour) {
  // An invalid colour has no channels to read and becomes opaque black. Alpha comes first, so
  // opaque red gives "255,255,0,0".
  if (!colour.IsOk()) return "255,0,0,0";
  return wxString::Format("%d,%d,%d,%d", colour.Alpha(), colour.Red(), colour.Green(),
                          colour.Blue());
}

wxString TourPageWriter::JsEscape(const wxString& text) {
  wxString out;
  out.reserve(text.length());
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    const wxUniChar::value_type c = (*it).GetValue();
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\'': out += "\\u0027"; break;
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      default:
        if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029) {
          out += wxString::Format("\\u%04x", static_cast<unsigned>(c));
        } else {
          out += *it;
        }
    }
  }
  return out;
}

// The type picks the source: 1 takes position and size from the settings, so 10, 20, 200 and 8
// give "10,20,200,8"; 2 measures the custom SWF file, reading it on each call.
wxString TourPageWriter::LoadingBarBounds() const {
  const LoadingWndSettings& lw = settings_.General.LoadingWndSettings;
  if (lw.ProgressBarType == 1) {
    return Bounds(lw.StandardProBarPosX, lw.StandardProBarPosY, lw.StandardProBarWidth,
                  lw.StandardProBarHeight);
  }
  if (lw.ProgressBarType == 2) {
    CSWFFile bar;
    bar.ReadFile(lw.CustomProBarFilePath);
    return Bounds(0, 0, bar.Width, bar.Height);
  }
  return "0,0,0,0";
}

wxString TourPageWriter::FlashPage() const {
  const ViewerSettings& g = settings_.General;
  const LoadingWndSettings& lw = g.LoadingWndSettings;
  const wxString& name = settings_.Format.FileName;
  // The format takes the player link first and the readme link second, so a translation must keep
  // both placeholders. Both are finished markup, hence the notice is not escaped again.
  const wxString notice =
      wxString::Format(Tr("<p>To view virtual tour properly, Flash Player 10.0 or later version "
                          "is needed. \t  Please download the latest version of %s and install "
                          "it on your computer.</p><p>For more infomation, please %s</p>"),
                       Anchor(PlayerLinkAddress, "_blank", Tr("Publish_Html_Flash_Player_Link")),
                       ReadmeLink());
  TemplateKeys keys = {
      {"CREATED_BY_TAVELLE", Title()},
      {"GET_FLASH_PLAYER_NOTICE", notice},
      {"SO_FLASHPLAYER", "flashviewer.swf"},
      {"SO_WIDTH", g.ViewerSizeUseSpecify ? IntText(g.ViewerSizeWidth) : wxString("100%")},
      {"SO_HEIGHT", g.ViewerSizeUseSpecify ? IntText(g.ViewerSizeHeight) : wxString("100%")},
  };
  AddLoadingWindowKeys(lw, keys);
  const wxString bar =
      lw.ProgressBarType == 2 ? "resources/" + SafeFileName(lw.CustomProBarFilePath) : wxString();
  // SO_PROGRESSTYPE is one less than the stored type: no bar (0) becomes -1, the standard bar 0
  // and the custom bar 1.
  keys.insert(keys.end(), {
      {"SO_LWBARBOUNDS", LoadingBarBounds()},
      {"SO_LWLOCATION", "4"},
      {"SO_SHOWLOADINGPERCENT", FlagText(lw.IsDisplayProgress)},
      {"SO_LWTEXTCOLOR", "255,0,0,0"},
      {"SO_BUILDSN", JsEscape(settings_.VersionText)},
      {"SO_INIFILE", JsEscape("config_" + name + ".bin")},
      {"SO_PROGRESSTYPE", IntText(lw.ProgressBarType - 1)},
      {"SO_SWFILE", JsEscape(bar)},
      {"SO_SIZEFILE", "filesize.txt"},
  });
  return FillTemplate(VQ::Publish::kFlashPageTemplate, keys);
}

wxString TourPageWriter::Html5Page() const {
  const LoadingWndSettings& lw = settings_.General.LoadingWndSettings;
  const wxString notice = wxString::Format(
      Tr("<p>To view Html5 virtual tour on PC or Machintosh, IE 10.0 or later, Safari 5.0 or "
         "later, Chrome 21.0 or later is necessary.\t\tTo view Html5 virtual tour on iPhone, "
         "iPhone 4 or later is necessary.\t\tTo view Html5 virtual tour on Android set, Android "
         "5.0 or later is necessary.</p><p>For more infomation, please %s</p>"),
      ReadmeLink());
  TemplateKeys keys = {
      {"CREATED_BY_TAVELLE", Title()},
      {"HTML5_BROWSER_NOTICE", notice},
      {"TOOLBARCSSFILE", "./style/toolbar/vqvr.css"},
      {"LOADXMLJS", "javascript/load.js"},
      {"TOOLBARJS", "javascript/vq_toolbar.js"},
  };
  AddLoadingWindowKeys(lw, keys);
  // Unlike the Flash page, the bounds come from the standard bar's fields whatever ProgressBarType
  // says.
  keys.insert(keys.end(), {
      {"SO_LWBARBOUNDS", Bounds(lw.StandardProBarPosX, lw.StandardProBarPosY,
                                lw.StandardProBarWidth, lw.StandardProBarHeight)},
      {"SO_LWLOCATION", "4"},
      {"SO_LWSHOWPERCENT", FlagText(lw.IsDisplayProgress)},
      {"SO_LWTEXTCOLOR", "255,0,0,0"},
      {"SO_INIFILE", JsEscape("config_" + settings_.Format.FileName + ".js")},
  });
  return FillTemplate(VQ::Publish::kHtml5PageTemplate, keys);
}

// The page is built in full before WritePage opens and truncates the file, so an exception while
// building leaves an existing page untouched.
void TourPageWriter::WriteFlashPage(const wxString& path) { WritePage(FlashPage(), path); }

void TourPageWriter::WriteHtml5Page(const wxString& path) { WritePage(Html5Page(), path); }

// Both targets are relative to the combined page: a FileName of "tour" leads to "_flash/tour.html"
// and "_html5/tour.html".
wxString MergedPage(const PublishParam& settings) {
  const wxString& name = settings.Format.FileName;
  const TemplateKeys keys = {
      {"VELQUIN", XmlEscape(Tr("publish_Velquin"))},
      {"CREATED_BY_TAVELLE", Title()},
      {"FLASHHTMLFILE", TourPageWriter::JsEscape("_flash/" + name + ".html")},
      {"HTML5HTMLFILE", TourPageWriter::JsEscape("_html5/" + name + ".html")},
  };
  return FillTemplate(VQ::Publish::kMergedPageTemplate, keys);
}

void WriteMergedPage(const PublishParam& settings, const wxString& path) {
  WritePage(MergedPage(settings), path);
}
