// Interface languages: what counts as installed, start-up's choice and its fallbacks, the
// change notification. Language choices change the whole process, so they run in children.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include <wx/intl.h>

#include "app_fixture.h"
#include "optimizer/script_writer.h"
#include "support/bounded_run.h"
#include "support/locales.h"
#include "support/log_capture.h"
#include "velquin/app/configuration.h"
#include "velquin/app/language_subject.h"

namespace {

using VQ::Test::RunBounded;

// Builds an application folder with chosen catalogues in it, lets the program pick a language, and
// compares the outcome as one line of text. Install fills the Languages folder, and StartUpChoice
// or a test's own lambda runs the selection in a child process whose returned string is all that
// the parent sees. Tests that need a system locale prepare it first and skip themselves where that
// is not possible. The LanguageSubject tests at the end change no locale, so they run in the test
// process and destroy the shared subject when done.
const std::string kBuiltLanguages = VQ_BUILT_LANGUAGES_DIR;

// Gives each test an application folder that has no languages until Install adds some.
class Languages : public VQ::Test::AppWorld {
 protected:
  // The settings object is shared by the whole process; dropping it keeps one test's Language
  // value out of the next test.
  void TearDown() override { Configuration::DestroyInstance(); }
  // Copies a built catalogue into the test's application folder.
  void Install(const std::string& language, const std::string& from = "") const {
    // With `from` given, the catalogue of one language is stored under the name of another:
    // Install("es_ES", "en_US") copies en_US/en_US.mo to Languages/es_ES/es_ES.mo.
    const std::string source = kBuiltLanguages + "/" + (from.empty() ? language : from) + "/" +
                               (from.empty() ? language : from) + ".mo";
    const std::string folder = app() + "/Languages/" + language;
    std::system(("mkdir -p '" + folder + "' && cp '" + source + "' '" + folder + "/" + language +
                 ".mo'")
                    .c_str());
  }
  // The choice start-up makes for the setting `language`, run in a child: "setting|title|
  // translation of Exit|numeric locale".
  std::string StartUpChoice(const std::string& language) const {
    const auto run = RunBounded(
        [language] {
          // Set inside the child, so the parent's own settings keep their value.
          Configuration::Instance()->Language = wxString::FromUTF8(language.c_str());
          VelquinApp::OnInitLanguage();
          // All four parts are read before ReleaseLanguage, while the chosen language is still in
          // force. The setting is read back because start-up may replace it with the language it
          // really chose.
          const std::string result = Configuration::Instance()->Language.utf8_string() + "|" +
                                     VelquinApp::GetAppTitle().utf8_string() + "|" +
                                     wxGetTranslation("Exit").utf8_string() + "|" +
                                     std::setlocale(LC_NUMERIC, nullptr);
          VelquinApp::ReleaseLanguage();
          return result;
        },
        1024u << 20, 60);
    EXPECT_TRUE(run.finished) << VQ::Test::Describe(run);
    return run.output;
  }
  // Asks the program for its English name, so the expected lines follow the spelling that start-up
  // writes into the setting.
  std::string English() const { return VelquinApp::GetEnglishDescription().utf8_string(); }
};

TEST_F(Languages, NoLanguagesFolderMeansNoneInstalled) {
  EXPECT_TRUE(VelquinApp::GetInstalledLanguages().empty());
  // The name is a real language, but the lookup covers installed languages only.
  EXPECT_EQ(VelquinApp::GetLanguageIdByName("French (France)"), wxLANGUAGE_UNKNOWN);
}

TEST_F(Languages, EveryCatalogueFolderCountsOnceByItsCanonicalName) {
  Install("fr_FR");
  Install("en_US");
  // Its content is the English catalogue, which shows that the folder name decides which language
  // counts as installed.
  Install("es_ES", "en_US");
  std::system(("mkdir -p '" + app() + "/Languages/de_DE'").c_str());  // no catalogue in it
  const std::vector<int> installed = VelquinApp::GetInstalledLanguages();
  std::vector<std::string> names;
  for (int id : installed) names.push_back(wxLocale::GetLanguageInfo(id)->CanonicalName.utf8_string());
  // The order is that of the wxWidgets language numbers, not of the names: by name es_ES would
  // come before fr_FR.
  EXPECT_EQ(names, (std::vector<std::string>{"en_US", "fr_FR", "es_ES"})) << "by identifier";
  EXPECT_TRUE(std::is_sorted(installed.begin(), installed.end()));
  EXPECT_EQ(VelquinApp::GetLanguageIdByName("French (France)"), wxLANGUAGE_FRENCH_FRANCE);
  // The lookup is case-sensitive.
  EXPECT_EQ(VelquinApp::GetLanguageIdByName("french (france)"), wxLANGUAGE_UNKNOWN);
  EXPECT_EQ(VelquinApp::GetLanguageIdByName("French"), wxLANGUAGE_UNKNOWN)
      << "another language of the database, not installed";
}

TEST_F(Languages, StartUpFallsBackToEnglish) {
  Install("fr_FR");
  Install("en_US");
  struct Case {
    const char* setting;
    const char* why;
  };
  const Case cases[] = {{"Chinese (Simplified)", "the default, without its catalogue"},
                        {"Klingon", "no such language"},
                        {"English (U.S.)", "an older spelling"}};
  // French is installed as well, so a fallback that simply took any available catalogue could end
  // up with French instead of English.
  for (const Case& c : cases) {
    EXPECT_EQ(StartUpChoice(c.setting), English() + "|Tavelle Velquin|Exit|C") << c.why;
  }
}

TEST_F(Languages, WithoutAnyCatalogueEnglishIsStillChosen) {
  // The texts in the code are English already, so Exit stays Exit without a catalogue and English
  // can be chosen with nothing installed.
  EXPECT_EQ(StartUpChoice("French (France)"), English() + "|Tavelle Velquin|Exit|C");
  const auto run = RunBounded(
      [] { return std::string(VelquinApp::SelectLanguage(wxLANGUAGE_ENGLISH_US) ? "ok" : "no"); },
      1024u << 20, 60);
  EXPECT_EQ(run.output, "ok");
}

TEST_F(Languages, TheSystemLanguageIsChosenWhenItsCatalogueIsInstalled) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"fr_FR.UTF-8", "en_US.UTF-8"});
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  Install("fr_FR");
  Install("en_US");
  const VQ::Test::UseLocales use(locales);
  const VQ::Test::ScopedEnv lang("LANG", "fr_FR.UTF-8");
  // LC_ALL outranks LANG, so it is overridden too; otherwise a value from the machine running the
  // test would decide the system language.
  const VQ::Test::ScopedEnv all("LC_ALL", "");
  // Quitter proves that the French catalogue was loaded, and the changed setting shows that the
  // language found is stored by name. The last part must stay C although the locale is French.
  EXPECT_EQ(StartUpChoice("NOSPECIFIED"), "French (France)|Tavelle Velquin|Quitter|C")
      << "numbers stay in the C form";
}

TEST_F(Languages, ALanguageTheSystemLacksIsRefused) {
  // The catalogue is present, so a refusal can only come from the missing system locale.
  Install("fr_FR");
  // Neither installed nor compiled for this test: no LOCPATH points at one.
  const VQ::Test::ScopedEnv locpath("LOCPATH", dir().file("no-locales"));
  const auto run = RunBounded(
      [] {
        // The capture has to live in the child, since the message is logged there.
        VQ::Test::LogCapture log;
        const bool ok = VelquinApp::SelectLanguage(wxLANGUAGE_FRENCH_FRANCE);
        return std::string(ok ? "selected" : "refused") +
               (log.Contains("This language is not supported by the system.") ? "|logged" : "");
      },
      1024u << 20, 60);
  EXPECT_EQ(run.output, "refused|logged");
}

TEST_F(Languages, AnUnreadableCatalogueFallsBackToTheProgramsTexts) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"fr_FR.UTF-8"});
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  const VQ::Test::UseLocales use(locales);
  std::system(("mkdir -p '" + app() + "/Languages/fr_FR'").c_str());
  // The file exists under the right name, so French gets past the search for a catalogue and fails
  // only when it is loaded.
  ASSERT_TRUE(VQ::Test::WriteFileText(app() + "/Languages/fr_FR/fr_FR.mo", "not a catalogue"));
  const auto run = RunBounded(
      [] {
        VQ::Test::LogCapture log;
        wxString problem;
        const bool ok = VelquinApp::SelectLanguage(wxLANGUAGE_FRENCH_FRANCE, &problem);
        // The line reads result, log mark, translation of Exit, reason. Exit in English shows that
        // the failed attempt left no half-selected French behind.
        return std::string(ok ? "selected" : "refused") +
               (log.Contains("This language file error!") ? "|logged|" : "|") +
               wxGetTranslation("Exit").utf8_string() + "|" + problem.utf8_string();
      },
      1024u << 20, 60);
  EXPECT_EQ(run.output, "refused|logged|Exit|French (France) cannot be selected: its language "
                        "file " + app() + "/Languages/fr_FR/fr_FR.mo cannot be read.");
}

// A switch to a language whose catalogue cannot be read keeps the language in use, and says
// why in that language.
TEST_F(Languages, AnUnreadableCatalogueKeepsTheCurrentLanguage) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"fr_FR.UTF-8", "de_DE.UTF-8"});
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  const VQ::Test::UseLocales use(locales);
  Install("fr_FR");
  const wxLanguageInfo* german = wxLocale::GetLanguageInfo(wxLANGUAGE_GERMAN);
  ASSERT_NE(german, nullptr);
  // Folder and file take their name from the wxWidgets table, so the broken file lies where the
  // program looks for German.
  const std::string name = german->CanonicalName.utf8_string();
  const std::string broken = app() + "/Languages/" + name + "/" + name + ".mo";
  std::system(("mkdir -p '" + app() + "/Languages/" + name + "'").c_str());
  ASSERT_TRUE(VQ::Test::WriteFileText(broken, "not a catalogue"));
  const auto run = RunBounded(
      [] {
        // French must be in force before the failing switch; a distinct answer here tells a failed
        // preparation from a failed check.
        if (!VelquinApp::SelectLanguage(wxLANGUAGE_FRENCH_FRANCE)) return std::string("no French");
        wxString problem;
        const bool ok = VelquinApp::SelectLanguage(wxLANGUAGE_GERMAN, &problem);
        return std::string(ok ? "selected" : "refused") + "|" +
               wxGetTranslation("Exit").utf8_string() + "|" + problem.utf8_string();
      },
      1024u << 20, 60);
  // Quitter shows that French still translates after the refusal. The reason is in French too,
  // while the language's name stays as wxWidgets describes it.
  EXPECT_EQ(run.output, "refused|Quitter|" + german->Description.utf8_string() +
                            " ne peut pas être choisie : son fichier de langue " + broken +
                            " ne peut pas être lu.");
}

TEST_F(Languages, AFrenchInterfaceKeepsThePointInOptimiserScripts) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"fr_FR.UTF-8"});
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  const VQ::Test::UseLocales use(locales);
  Install("fr_FR");
  const auto run = RunBounded(
      [] {
        if (!VelquinApp::SelectLanguage(wxLANGUAGE_FRENCH_FRANCE)) return std::string("refused");
        // French writes 1.5 as 1,5, which would change the meaning of a script line, so the angles
        // here have fractions that would reveal a comma.
        const std::string line = FullImageScriptLine(4000, 3000, 0, 1.5, -2.25, 0.125, 65.5, 0,
                                                     -0.01, 0, 0, 0);
        return std::string(std::strtod("0.5", nullptr) == 0.5 ? "" : "strtod|") + line;
      },
      1024u << 20, 60);
  EXPECT_NE(run.output.find("y1.500000 p-2.250000 r0.125000"), std::string::npos) << run.output;
  // A correct line holds no comma at all, so one search covers the numbers that the check above
  // does not name.
  EXPECT_EQ(run.output.find(','), std::string::npos) << run.output;
}

// An observer that only counts how often it is told to relabel.
class Window : public Observer {
 public:
  void DynamicLang() override { ++relabels; }
  int relabels = 0;
};

TEST(LanguageSubject, AnObserverAttachedTwiceHearsTwiceAndOneDetachRemovesIt) {
  LanguageSubject* subject = LanguageSubject::Instance();
  Window a, b;
  subject->Attach(&a);
  subject->Attach(&b);
  // A second entry for the same observer is kept, so the first Notify calls a twice and b once.
  subject->Attach(&a);
  // A null observer is ignored: the count of 1 further down leaves no room for an entry made here.
  subject->Attach(nullptr);
  VQ::Test::LogCapture log;
  subject->Notify();
  EXPECT_EQ(a.relabels, 2);
  EXPECT_EQ(b.relabels, 1);
  EXPECT_TRUE(log.Contains("Language notify", wxLOG_Message));
  // Removes both entries of a, so the second Notify leaves a at 2 and brings b from 1 to 2.
  subject->Detach(&a);
  subject->Detach(nullptr);
  subject->Notify();
  EXPECT_EQ(a.relabels, 2);
  EXPECT_EQ(b.relabels, 2);
  EXPECT_EQ(subject->ObserverCount(), 1u);
  // Releasing the language also destroys the subject, so `subject` must not be used after this
  // line.
  VelquinApp::ReleaseLanguage();
  EXPECT_FALSE(LanguageSubject::Exists());
  EXPECT_EQ(LanguageSubject::Instance()->ObserverCount(), 0u) << "a new, empty subject";
  // Instance in the check above made a new subject; it is removed so that the next test begins
  // without one.
  LanguageSubject::DestroyInstance();
}

// A window that closes another while relabelling: the closed one is not called.
TEST(LanguageSubject, AWindowThatLeavesDuringANotificationIsNotCalled) {
  // Detaches another observer from inside its own callback, so the list changes while Notify is
  // still going through it.
  struct Closer : Observer {
    Observer* other = nullptr;
    void DynamicLang() override { LanguageSubject::Instance()->Detach(other); }
  };
  Closer first;
  Window second;
  first.other = &second;
  // Order matters: first has to be called before second, or second would already have been counted
  // when it is detached.
  LanguageSubject::Instance()->Attach(&first);
  LanguageSubject::Instance()->Attach(&second);
  LanguageSubject::Instance()->Notify();
  EXPECT_EQ(second.relabels, 0);
  LanguageSubject::DestroyInstance();
}

}  // namespace
