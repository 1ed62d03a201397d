#pragma once
// System locales for tests that switch languages (en_US.UTF-8, fr_FR.UTF-8, ...): an
// installed locale is used as it is; otherwise the locale is compiled from the system's locale
// sources (localedef) into a folder that the test points LOCPATH at.
#include <string>
#include <vector>

namespace VQ::Test {

struct TestLocales {
  bool ok = false;        // every locale is usable
  std::string locpath;    // the value for LOCPATH ("" when the installed locales serve)
  std::string problem;    // why not, for the skip message
};

// `names` like "fr_FR.UTF-8". Compiled locales are kept in $VQ_TEST_OUTPUT/locales, else in
// "test-locales" under the working folder (the test's build folder under CTest), and reused
// by later runs; a locale is built beside its place and renamed there, so parallel tests can
// share the folder.
TestLocales PrepareLocales(const std::vector<std::string>& names);

// Compiles the locale `name` (like "fr_FR.UTF-8") from the system's locale sources into
// <folder>/<name>, as a package would install it; false with the reason in `problem`.
bool CompileLocale(const std::string& name, const std::string& folder, std::string* problem);

// Points LOCPATH at the compiled locales, when `locales` needs it, for the object's lifetime.
class UseLocales {
 public:
  explicit UseLocales(const TestLocales& locales);
  ~UseLocales();
  UseLocales(const UseLocales&) = delete;
  UseLocales& operator=(const UseLocales&) = delete;

 private:
  bool set_ = false;
  bool had_ = false;
  std::string old_;
};

// The catalogue of one interface language, loaded from `folder` (<folder>/<language>/
// <language>.mo, as the build lays out the application folder), in force for the object's
// life; no process locale is needed. ok() tells whether the catalogue was found.
class UseCatalogue {
 public:
  UseCatalogue(const std::string& folder, const char* language);
  ~UseCatalogue();
  UseCatalogue(const UseCatalogue&) = delete;
  UseCatalogue& operator=(const UseCatalogue&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

}  // namespace VQ::Test
