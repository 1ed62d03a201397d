// The French catalogue against the texts the program marks for translation: every marked text
// has a French text with the same placeholders, accelerator and shortcut key, and the catalogue
// compiles without a complaint from the gettext tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

const std::string kSourceDir = VQ_SOURCE_DIR;
const std::string kFrench = kSourceDir + "/src/velquin/shell/appdir/Languages/fr_FR.po";

// The calls whose literal argument the program looks up in the catalogue.
const char* const kKeywords[] = {"_", "wxTRANSLATE", "wxGetTranslation:1", "wxPLURAL:1,2",
                                 "Tr", "ThrowTranslated:1"};

struct Entry {
  std::string msgid;
  std::vector<std::string> msgstr;  // one per plural form
  std::string where;                // "file:line" of the first use
  bool fuzzy = false;
};

std::string Unescape(const std::string& quoted) {
  std::string out;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] != '\\' || i + 2 >= quoted.size()) {
      out += quoted[i];
      continue;
    }
    const char c = quoted[++i];
    out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  return out;
}

// The live entries of a catalogue (obsolete "#~" entries and the header left out).
std::vector<Entry> ReadCatalogue(const std::string& path) {
  std::ifstream in(path);
  std::vector<Entry> entries;
  Entry current;
  std::string* target = nullptr;
  auto finish = [&] {
    if (!current.msgid.empty()) entries.push_back(current);
    current = Entry();
    target = nullptr;
  };
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("#:", 0) == 0) {
      if (target) finish();
      if (current.where.empty()) {
        std::istringstream refs(line.substr(2));
        refs >> current.where;
      }
    } else if (line.rfind("#,", 0) == 0) {
      if (target) finish();
      current.fuzzy = line.find("fuzzy") != std::string::npos;
    } else if (line.rfind("msgid \"", 0) == 0) {
      if (target) finish();
      target = &current.msgid;
      *target = Unescape(line.substr(6));
    } else if (line.rfind("msgid_plural", 0) == 0) {
      target = nullptr;
    } else if (line.rfind("msgstr", 0) == 0) {
      current.msgstr.emplace_back();
      target = &current.msgstr.back();
      *target = Unescape(line.substr(line.find('"')));
    } else if (!line.empty() && line[0] == '"' && target) {
      *target += Unescape(line);
    } else if (line.empty() && target) {
      finish();
    }
  }
  if (target) finish();
  return entries;
}

// The printf conversions of a text, without argument positions, sorted.
std::vector<std::string> Placeholders(const std::string& text) {
  static const std::regex conversion(
      R"(%(?:\d+\$)?([-+ #0']*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|z|j|t)?[diouxXeEfFgGcsp%]))");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion);
       it != std::sregex_iterator(); ++it) {
    out.push_back((*it)[1].str());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The mnemonic marks: every "&" that is not part of a written "&&".
int Accelerators(const std::string& text) {
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (i + 1 < text.size() && text[i + 1] == '&') {
      ++i;
      continue;
    }
    ++count;
  }
  return count;
}

// What follows the tab of a menu label: the key, which the menus read in English ("" for a
// text without one; a tab inside prose is no key).
std::string ShortcutKey(const std::string& text) {
  const std::size_t tab = text.rfind('\t');
  if (tab == std::string::npos || tab + 1 == text.size()) return std::string();
  const std::string key = text.substr(tab);
  return key.find_first_of(" <", 1) == std::string::npos ? key : std::string();
}

std::string Where(const Entry& e) { return e.where + " \"" + e.msgid + "\""; }

class FrenchCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"xgettext", "msgmerge", "msgfmt"}) {
      ASSERT_FALSE(VQ::Test::FindProgram(tool).empty())
          << tool << " is missing (Debian package gettext)";
    }
  }
  // Runs a gettext tool; its complaints for the failure report.
  std::string Run(std::vector<std::string> argv, bool* ok) const {
    argv[0] = VQ::Test::FindProgram(argv[0]);
    const VQ::Test::ChildResult r = VQ::Test::RunChild(argv, {{"LC_ALL", "C"}}, 120000);
    *ok = r.exited && r.code == 0;
    return r.err;
  }
  // The texts the program marks, as a template next to the test's other files.
  std::string Template() const {
    std::vector<std::string> files;
    for (const auto& f : std::filesystem::recursive_directory_iterator(kSourceDir + "/src")) {
      const std::string ext = f.path().extension().string();
      if (f.is_regular_file() && (ext == ".cpp" || ext == ".h")) {
        files.push_back(std::filesystem::relative(f.path(), kSourceDir).string());
      }
    }
    std::sort(files.begin(), files.end());
    std::string list;
    for (const std::string& f : files) list += f + "\n";
    EXPECT_TRUE(VQ::Test::WriteFileText(dir_.file("files"), list));
    std::vector<std::string> argv = {"xgettext", "--language=C++", "--from-code=UTF-8",
                                     "--no-wrap", "--directory=" + kSourceDir,
                                     "--files-from=" + dir_.file("files"),
                                     "--output=" + dir_.file("marked.pot")};
    for (const char* k : kKeywords) argv.push_back(std::string("--keyword=") + k);
    bool ok = false;
    const std::string err = Run(argv, &ok);
    EXPECT_TRUE(ok) << err;
    return dir_.file("marked.pot");
  }

  VQ::Test::TempDir dir_;
};

TEST_F(FrenchCatalogue, EveryMarkedTextHasItsFrench) {
  const std::string pot = Template();
  bool ok = false;
  const std::string merged = dir_.file("merged.po");
  const std::string err = Run({"msgmerge", "--quiet", "--no-fuzzy-matching", "--no-wrap",
                               "--output-file=" + merged, kFrench, pot},
                              &ok);
  ASSERT_TRUE(ok) << err;
  const std::vector<Entry> entries = ReadCatalogue(merged);
  ASSERT_GT(entries.size(), 500u) << "the program's marked texts were not found";
  std::vector<std::string> missing, different;
  for (const Entry& e : entries) {
    const bool empty = e.msgstr.empty() ||
                       std::any_of(e.msgstr.begin(), e.msgstr.end(),
                                   [](const std::string& s) { return s.empty(); });
    if (empty || e.fuzzy) {
      missing.push_back(Where(e));
      continue;
    }
    for (const std::string& french : e.msgstr) {
      if (Placeholders(french) != Placeholders(e.msgid)) {
        different.push_back(Where(e) + ": other placeholders");
      }
      if (Accelerators(french) != Accelerators(e.msgid)) {
        different.push_back(Where(e) + ": " + std::to_string(Accelerators(french)) +
                            " accelerator(s) for " + std::to_string(Accelerators(e.msgid)));
      }
      if (ShortcutKey(french) != ShortcutKey(e.msgid)) {
        different.push_back(Where(e) + ": another shortcut key");
      }
    }
  }
  auto lines = [](const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& l : v) s += "\n  " + l;
    return s;
  };
  EXPECT_TRUE(missing.empty()) << missing.size() << " marked texts without French:"
                               << lines(missing);
  EXPECT_TRUE(different.empty()) << different.size() << " French texts of another form:"
                                 << lines(different);
  // The gettext tools' own format and accelerator checks.
  const std::string complaints = Run({"msgfmt", "--check", "--check-accelerators=&",
                                      "--output-file=/dev/null", merged},
                                     &ok);
  EXPECT_TRUE(ok) << complaints;
}

// The checks above read the catalogue as the tools do.
TEST_F(FrenchCatalogue, TheChecksSeeWhatTheyCompare) {
  EXPECT_EQ(Placeholders("%s of %d (%.1f%%)"), (std::vector<std::string>{"%", ".1f", "d", "s"}));
  EXPECT_EQ(Placeholders("%2$d de %1$s"), Placeholders("%s of %d"));
  EXPECT_EQ(Accelerators("Save &As..."), 1);
  EXPECT_EQ(Accelerators("c&&f"), 0);
  EXPECT_EQ(ShortcutKey("E&xit\tCtrl+Q"), "\tCtrl+Q");
  EXPECT_EQ(ShortcutKey("<p>One.\tTwo words.</p>"), "");
  ASSERT_TRUE(VQ::Test::WriteFileText(
      dir_.file("one.po"),
      "msgid \"\"\nmsgstr \"\"\n\"Language: fr_FR\\n\"\n\n#: src/a.cpp:3\n#, fuzzy\n"
      "msgid \"Open \\\"%s\\\"\\tCtrl+O\"\nmsgstr \"\"\n\"Ouvrir \\\"%s\\\"\\tCtrl+O\"\n\n"
      "#~ msgid \"gone\"\n#~ msgstr \"parti\"\n"));
  const std::vector<Entry> entries = ReadCatalogue(dir_.file("one.po"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].msgid, "Open \"%s\"\tCtrl+O");
  ASSERT_EQ(entries[0].msgstr.size(), 1u);
  EXPECT_EQ(entries[0].msgstr[0], "Ouvrir \"%s\"\tCtrl+O");
  EXPECT_EQ(entries[0].where, "src/a.cpp:3");
  EXPECT_TRUE(entries[0].fuzzy);
}

}  // namespace
