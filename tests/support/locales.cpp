/*
 * Gives tests the system locales and message catalogues they name, whatever the machine has
 * installed. PrepareLocales asks the C library for every name and, if one is missing, has
 * localedef build what the cache folder lacks. UseLocales then points LOCPATH at that folder for
 * its lifetime, and UseCatalogue does the like for wx translations.
 */
#include "support/locales.h"

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <wx/translation.h>

#include "platform/files.h"

namespace VQ::Test {
namespace {

bool Installed(const std::string& name) {
  // Opens the locale without switching the process to it.
  locale_t probe = ::newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr));
  if (probe) ::freelocale(probe);
  return probe != nullptr;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string CacheDir() {
  if (const char* out = std::getenv("VQ_TEST_OUTPUT"); out && *out) {
    return std::string(out) + "/locales";
  }
  char cwd[4096];
  return std::string(::getcwd(cwd, sizeof cwd) ? cwd : ".") + "/test-locales";
}

}  // namespace

TestLocales PrepareLocales(const std::vector<std::string>& names) {
  TestLocales result;
  bool all_installed = true;
  // An empty list counts as installed.
  for (const std::string& n : names) all_installed = all_installed && Installed(n);
  // locpath stays empty here, which UseLocales takes as nothing to set.
  if (all_installed) {
    result.ok = true;
    return result;
  }
  const std::string dir = CacheDir();
  if (!Exists(dir) && !VQ::Platform::EnsurePrivateDir(dir)) {
    result.problem = "cannot make " + dir;
    return result;
  }
  for (const std::string& name : names) {
    if (!Exists(dir + "/" + name) && !CompileLocale(name, dir, &result.problem)) return result;
  }
  result.ok = true;
  result.locpath = dir;
  return result;
}

bool CompileLocale(const std::string& name, const std::string& folder, std::string* problem) {
  const std::string target = folder + "/" + name;
  // "de_DE.UTF-8" gives source "de_DE" and charmap "UTF-8"; without a dot the whole name is the
  // source.
  const std::size_t dot = name.find('.');
  const std::string source = name.substr(0, dot);
  const std::string charmap = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
  if (!Exists("/usr/share/i18n/locales/" + source)) {
    *problem = "no locale sources for " + source + " (package locales)";
    return false;
  }
  // Built inside the target's folder, so the rename stays on one file system and a half-built
  // locale does not appear under its final name.
  const std::string scratch = VQ::Platform::MakePrivateDir(folder, ".build-");
  if (scratch.empty()) {
    *problem = "cannot make a build folder in " + folder;
    return false;
  }
  const std::string cmd = "localedef -c -i '" + source + "' -f '" + charmap + "' '" + scratch +
                          "/" + name + "' >/dev/null 2>&1";
  // The exit code does not decide: localedef -c writes its output despite warnings. The result is
  // looked for on disk.
  const int rc = std::system(cmd.c_str());
  (void)rc;
  // A rename that fails because another process put the locale there first still counts as built.
  const bool built =
      Exists(scratch + "/" + name) &&
      (std::rename((scratch + "/" + name).c_str(), target.c_str()) == 0 || Exists(target));
  VQ::Platform::RemoveTree(scratch);
  if (!built) *problem = "localedef could not build " + name;
  return built;
}

UseLocales::UseLocales(const TestLocales& locales) {
  if (locales.locpath.empty()) return;
  if (const char* old = std::getenv("LOCPATH")) {
    had_ = true;
    // Copied, since setenv may invalidate the pointer from getenv.
    old_ = old;
  }
  ::setenv("LOCPATH", locales.locpath.c_str(), 1);
  set_ = true;
}

UseLocales::~UseLocales() {
  if (!set_) return;
  if (had_) ::setenv("LOCPATH", old_.c_str(), 1);
  else ::unsetenv("LOCPATH");
}

UseCatalogue::UseCatalogue(const std::string& folder, const char* language) {
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(folder));
  auto* translations = new wxTranslations;
  translations->SetLanguage(language);
  ok_ = translations->AddCatalog(language);
  // wx takes ownership and deletes the object set before.
  wxTranslations::Set(translations);
}

UseCatalogue::~UseCatalogue() { wxTranslations::Set(nullptr); }

}  // namespace VQ::Test
