// Interface languages: the installed catalogues, the current locale, start-up's choice.
#include <clocale>
#include <memory>
#include <set>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>

#include "velquin/app/configuration.h"
#include "velquin/app/language_subject.h"
#include "velquin/app/paths.h"
#include "velquin/app/velquin_app.h"

namespace {

std::unique_ptr<wxLocale>& CurrentLocale() {
  static std::unique_ptr<wxLocale> locale;
  return locale;
}

wxString LanguagesDir() { return velquin::JoinPath(VelquinApp::GetAppDir(), "Languages"); }

wxString CatalogueFile(const wxString& canonical) {
  return velquin::JoinPath(velquin::JoinPath(LanguagesDir(), canonical), canonical + ".mo");
}

// Loads the catalogue of `canonical` as the locale will, into translations of its own.
bool CatalogueReadable(const wxString& canonical) {
  wxLogNull quiet;  // the caller says what is wrong
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(LanguagesDir());
  wxTranslations trial;
  trial.SetLoader(new wxFileTranslationsLoader);
  trial.SetLanguage(canonical);
  return trial.AddCatalog(canonical);
}

// The optimiser's script lines and every number the program writes or reads keep the "C"
// form, whatever the interface language.
void KeepCNumbers() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace

std::vector<int> VelquinApp::GetInstalledLanguages() {
  std::vector<int> installed;
  if (!wxFileName::DirExists(LanguagesDir())) return installed;
  std::set<wxString> seen;
  for (int id = wxLANGUAGE_UNKNOWN + 1; id < wxLANGUAGE_USER_DEFINED; ++id) {
    const wxLanguageInfo* info = wxLocale::GetLanguageInfo(id);
    if (!info || info->CanonicalName.empty()) continue;
    if (!seen.insert(info->CanonicalName).second) continue;
    if (wxFileName::FileExists(CatalogueFile(info->CanonicalName))) installed.push_back(id);
  }
  return installed;
}

int VelquinApp::GetLanguageIdByName(const wxString& description) {
  for (int id : GetInstalledLanguages()) {
    if (GetLanguageDescription(id) == description) return id;
  }
  return wxLANGUAGE_UNKNOWN;
}

wxString VelquinApp::GetLanguageDescription(int language) {
  const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language);
  return info ? info->Description : wxString();
}

wxString VelquinApp::GetEnglishDescription() {
  return GetLanguageDescription(wxLANGUAGE_ENGLISH_US);
}

bool VelquinApp::SelectLanguage(int language, wxString* problem) {
  const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language);
  // The program's own language needs no system locale: without one the "C" locale serves.
  if (language != wxLANGUAGE_ENGLISH_US && !wxLocale::IsAvailable(language)) {
    wxLogMessage("This language is not supported by the system.");
    if (problem && info) {
      *problem = wxString::Format(
          _("%s cannot be selected: the system has no %s locale. Add it (on Debian with "
            "\"dpkg-reconfigure locales\", or install the package locales-all), then choose the "
            "language again."),
          info->Description, info->CanonicalName + ".UTF-8");
    }
    return false;
  }
  if (!info) return false;
  // A catalogue that cannot be read is found out before the language in use is given up.
  const wxString catalogue = CatalogueFile(info->CanonicalName);
  if (language != wxLANGUAGE_ENGLISH_US && !CatalogueReadable(info->CanonicalName)) {
    wxLogMessage("This language file error!");
    if (problem) {
      *problem = wxString::Format(_("%s cannot be selected: its language file %s cannot be read."),
                                  info->Description, catalogue);
    }
    return false;
  }
  std::unique_ptr<wxLocale>& current = CurrentLocale();
  current.reset();
  current = std::make_unique<wxLocale>();
  {
    // A missing system locale for English only means the "C" locale; nothing to report.
    std::unique_ptr<wxLogNull> quiet;
    if (language == wxLANGUAGE_ENGLISH_US && !wxLocale::IsAvailable(language)) {
      quiet = std::make_unique<wxLogNull>();
    }
    current->Init(language, wxLOCALE_LOAD_DEFAULT);
  }
  wxLocale::AddCatalogLookupPathPrefix(LanguagesDir());
  const bool ok = current->AddCatalog(info->CanonicalName);
  if (!ok) {
    wxLogMessage("This language file error!");
    current.reset();
    if (problem) {
      *problem = wxString::Format(_("%s cannot be selected: its language file %s cannot be read."),
                                  info->Description, catalogue);
    }
  }
  KeepCNumbers();
  return ok;
}

void VelquinApp::ReleaseLanguage() {
  CurrentLocale().reset();
  KeepCNumbers();
  if (LanguageSubject::Exists()) LanguageSubject::DestroyInstance();
}

void VelquinApp::OnInitLanguage() {
  Configuration* config = Configuration::Instance();
  wxString description = config->Language;
  if (description == Configuration::kSystemLanguage) {
    description = GetLanguageDescription(wxLocale::GetSystemLanguage());
    if (description.empty()) description = GetEnglishDescription();
  }
  int id = GetLanguageIdByName(description);
  if (id == wxLANGUAGE_UNKNOWN) {
    description = GetEnglishDescription();
    id = wxLANGUAGE_ENGLISH_US;
  }
  if (!SelectLanguage(id)) description = GetEnglishDescription();
  config->Language = description;
  LanguageSubject::Instance();
  SetAppTitle(_("Tavelle Velquin"));
  wxLogMessage("Init language over");
}
