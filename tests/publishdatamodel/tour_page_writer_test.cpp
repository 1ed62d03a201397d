// The tour pages, read back by Python: every line of their scripts must be one of the forms the
// template has, with string literals a JSON reader decodes, so the values are checked as a
// browser would see them and a hostile file name cannot end a literal. Then the key tables of
// the three pages, the notices and links, and the translated texts.
#include "publishdatamodel/pages/tour_page_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "publishdatamodel/resources/viewer_stubs.h"
#include "run_helpers.h"
#include "support/locales.h"
#include "support/publish_run.h"
#include "support/python.h"
#include "support/temp_dir.h"

namespace {

using RunHelpers::U;
using VQ::Test::PublishWorld;
using VQ::Test::ReadFileText;
using VQ::Test::WriteFileText;

// Prints "name<TAB>value" for each value the page's scripts hand on, in order, and
// "bad<TAB>line" for any script line of another form.
const char kReader[] = R"(
import json, re, sys
page = open(sys.argv[1], encoding='utf-8').read()
strict = sys.argv[2] == 'strict'
lit = r'("(?:[^"\\\n]|\\.)*")'
forms = [
  (r'var so = new SWFObject\(' + ', '.join([lit] * 6) + r'\);',
   lambda m: [('new%d' % i, json.loads(m.group(i + 1))) for i in range(6)]),
  (r'so\.write\(' + lit + r'\);', lambda m: [('write', json.loads(m.group(1)))]),
  (r'so\.addParam\(' + lit + ', ' + lit + r'\);',
   lambda m: [('param:' + json.loads(m.group(1)), json.loads(m.group(2)))]),
  (r'so\.addVariable\(' + lit + ', ' + lit + r'\);',
   lambda m: [(json.loads(m.group(1)), json.loads(m.group(2)))]),
  (r'so\.addVariable\(' + lit + r', location\.href\);',
   lambda m: [(json.loads(m.group(1)), '(location.href)')]),
  (r'(\w+): ' + lit + ',?',
   lambda m: [(m.group(1), json.loads(m.group(2)))]),
  (r'window\.location\.href = ' + lit + ';',
   lambda m: [('href', json.loads(m.group(1)))]),
]
for script in re.findall(r'<script type="text/javascript">(.*?)</script>', page, re.S):
    for line in script.split('\n'):
        line = line.strip()
        if not line:
            continue
        for form, values in forms:
            m = re.fullmatch(form, line)
            if m:
                for name, value in values(m):
                    print(name + '\t' + value)
                break
        else:
            if strict and ('"' in line or "'" in line):
                print('bad\t' + line)
print('scripts\t%d' % page.count('<script'))
)";

using Values = std::vector<std::pair<std::string, std::string>>;

// `strict`: every script line holding a quote must be a value line (the combined page's
// script is fixed code with literals of its own).
Values Read(const std::string& page, bool strict = true) {
  // The page is judged by a separate Python process, so the escaping is checked by a JSON decoder
  // that shares no code with the writer. In strict mode a quoted line of unknown form comes back
  // as "bad".
  const auto r = VQ::Test::RunPython(kReader, {page, strict ? "strict" : "loose"});
  EXPECT_EQ(r.code, 0) << r.err;
  Values values;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    // The cut is at the first tab, so further tabs stay in the value. Names and values keep the
    // order in which the page has them.
    const size_t tab = line.find('\t');
    values.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return values;
}

std::map<std::string, std::string> AsMap(const Values& values) {
  std::map<std::string, std::string> m;
  for (const auto& [k, v] : values) {
    // This is where unknown script lines turn into failures: the reader reports them under the
    // name "bad" with the line as value.
    EXPECT_NE(k, "bad") << v;
    // A repeated name keeps its last value, so a page with two values of one name, such as the two
    // href lines of the combined page, has to be checked on the list instead.
    m[k] = v;
  }
  return m;
}

std::vector<std::string> Names(const Values& values, const std::string& skip_prefix) {
  std::vector<std::string> names;
  for (const auto& [k, v] : values) {
    // rfind with position 0 tests for a prefix. Dropped are the constructor arguments "new0" to
    // "new5", the write target, the script count and whatever begins with skip_prefix; what
    // remains are the keys handed to the viewer, in page order.
    if (k.rfind(skip_prefix, 0) != 0 && k != "scripts" && k.rfind("new", 0) != 0 && k != "write") {
      names.push_back(k);
    }
  }
  return names;
}

// Tests change p_ and then ask for a page. The writer is built anew in each call, so it works on
// the settings as they are at that moment.
class Pages : public ::testing::Test {
 protected:
  Pages() : p_(world_.Settings()) {
    LoadingWndSettings& lw = p_.General.LoadingWndSettings;
    // Four different numbers, so that a swapped position or size would show in the expected
    // "10,20,300,12".
    lw.StandardProBarPosX = 10;
    lw.StandardProBarPosY = 20;
    lw.StandardProBarWidth = 300;
    lw.StandardProBarHeight = 12;
  }
  std::string FlashPage() {
    // Each kind of page has one fixed file name, so a second call overwrites the first page; read
    // its values before writing the next.
    const std::string path = world_.file("flash.html");
    TourPageWriter(p_).WriteFlashPage(U(path));
    return path;
  }
  std::string Html5Page() {
    const std::string path = world_.file("html5.html");
    TourPageWriter(p_).WriteHtml5Page(U(path));
    return path;
  }
  std::string MergedPagePath() {
    const std::string path = world_.file("merged.html");
    WriteMergedPage(p_, U(path));
    return path;
  }
  std::string CustomBar(int width, int height) {
    // The stub is a real SWF header with the given stage in pixels, which is what the page writer
    // reads the bounds of a custom bar from.
    VQ::ViewerStubs::SwfShape shape;
    shape.width = width;
    shape.height = height;
    const std::string path = world_.user() + "/bar.swf";
    VQ::ViewerStubs::WriteBytes(path, VQ::ViewerStubs::StubSwf(shape));
    return path;
  }

  // Declared before p_ because members are built in this order and p_ is made from the world's
  // settings.
  PublishWorld world_;
  PublishParam p_;
};

TEST_F(Pages, FlashPageHandsOnTheLoadingWindowInOrder) {
  const Values values = Read(FlashPage());
  // The order of the keys is part of the check, which is why the list is compared before it is
  // turned into a map. The "param:" prefix leaves out the player's own parameters.
  EXPECT_EQ(Names(values, "param:"),
            (std::vector<std::string>{"lwImg", "lwBgColor", "lwBarBgColor", "lwBarColor",
                                      "lwBarBounds", "lwlocation", "lwShowLoadingPercent",
                                      "lwTextColor", "buildSN", "iniFile", "progressType",
                                      "swfFile", "percentType", "sizeFile", "href"}));
  auto v = AsMap(values);
  EXPECT_EQ(v["new0"], "flashviewer.swf");
  EXPECT_EQ(v["new1"], "sotester");
  EXPECT_EQ(v["new2"], "100%");
  EXPECT_EQ(v["new3"], "100%");
  EXPECT_EQ(v["new4"], "9.0.0");
  EXPECT_EQ(v["param:allowNetworking"], "all");
  EXPECT_EQ(v["param:wmode"], "direct");
  EXPECT_EQ(v["lwImg"], "");
  // Colours are written with alpha first, so opaque white is four times 255 and the bar's 45, 91,
  // 141 follows a 255.
  EXPECT_EQ(v["lwBgColor"], "255,255,255,255");
  EXPECT_EQ(v["lwBarBgColor"], "255,45,91,141");
  EXPECT_EQ(v["lwBarColor"], "255,130,170,215");
  EXPECT_EQ(v["lwBarBounds"], "10,20,300,12");
  EXPECT_EQ(v["lwlocation"], "4");
  EXPECT_EQ(v["lwShowLoadingPercent"], "true");
  EXPECT_EQ(v["lwTextColor"], "255,0,0,0");
  EXPECT_EQ(v["buildSN"], "10.03.5436");
  EXPECT_EQ(v["iniFile"], "config_pano1.bin");
  EXPECT_EQ(v["progressType"], "0");
  EXPECT_EQ(v["swfFile"], "");
  EXPECT_EQ(v["percentType"], "0");
  EXPECT_EQ(v["sizeFile"], "filesize.txt");
  // The page passes the browser's own address as an expression, not as a string; the reader prints
  // this marker in its place.
  EXPECT_EQ(v["href"], "(location.href)");
  EXPECT_EQ(v["write"], "flashcontent");
  // Counts each opening script tag in the page, including those that load a file, which have no
  // lines to read.
  EXPECT_EQ(v["scripts"], "3");
}

TEST_F(Pages, FlashPageKeysFollowTheSettings) {
  // One row is one change to the settings and the one key it must move. The setters are plain
  // function pointers, to which only lambdas without captures convert, so the path of the custom
  // bar comes in as a parameter.
  struct Case {
    const char* name;
    void (*set)(PublishParam&, const std::string& bar);
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"viewer size given", [](PublishParam& p, const std::string&) {
         p.General.ViewerSizeUseSpecify = true;
         p.General.ViewerSizeWidth = 800;
       }, "new2", "800"},
      {"no bar: type", [](PublishParam& p, const std::string&) {
         // Type 0 means no bar for the Flash page: the viewer gets -1 as type and empty bounds,
         // although the fixture has set a position and size. Type 0 is not passed on as "0", since
         // that is what the standard bar gives.
         p.General.LoadingWndSettings.ProgressBarType = 0;
       }, "progressType", "-1"},
      {"no bar: bounds", [](PublishParam& p, const std::string&) {
         p.General.LoadingWndSettings.ProgressBarType = 0;
       }, "lwBarBounds", "0,0,0,0"},
      {"custom bar: type", [](PublishParam& p, const std::string& bar) {
         // The setting 2 becomes the viewer's type 1, the file is named inside "resources", and
         // the bounds come from its stage of 150 by 6 instead of from the standard bar's fields.
         p.General.LoadingWndSettings.ProgressBarType = 2;
         p.General.LoadingWndSettings.CustomProBarFilePath = U(bar);
       }, "progressType", "1"},
      {"custom bar: file", [](PublishParam& p, const std::string& bar) {
         p.General.LoadingWndSettings.ProgressBarType = 2;
         p.General.LoadingWndSettings.CustomProBarFilePath = U(bar);
       }, "swfFile", "resources/bar.swf"},
      {"custom bar: its stage", [](PublishParam& p, const std::string& bar) {
         p.General.LoadingWndSettings.ProgressBarType = 2;
         p.General.LoadingWndSettings.CustomProBarFilePath = U(bar);
       }, "lwBarBounds", "0,0,150,6"},
      {"custom bar unreadable", [](PublishParam& p, const std::string& bar) {
         // An SWF that cannot be read leaves the bounds at zero, and the page is still written.
         p.General.LoadingWndSettings.ProgressBarType = 2;
         p.General.LoadingWndSettings.CustomProBarFilePath = U(bar + ".missing");
       }, "lwBarBounds", "0,0,0,0"},
      {"no percent", [](PublishParam& p, const std::string&) {
         p.General.LoadingWndSettings.IsDisplayProgress = false;
       }, "lwShowLoadingPercent", "false"},
      {"background", [](PublishParam& p, const std::string&) {
         p.General.LoadingWndSettings.BackgroundImgPath = "/photos/My.Pics/a b(1).jpg";
       }, "lwImg", "resources/a b_1_.jpg"},
      {"background colour", [](PublishParam& p, const std::string&) {
         // wxColour takes red, green, blue, alpha; the page wants alpha in front, hence
         // 40,10,20,30.
         p.General.LoadingWndSettings.BackgroundColor = wxColour(10, 20, 30, 40);
       }, "lwBgColor", "40,10,20,30"},
  };
  const std::string bar = CustomBar(150, 6);
  for (const Case& c : cases) {
    // The settings are put back after each row, so no case sees the change of the one before it.
    const PublishParam saved = p_;
    c.set(p_, bar);
    auto v = AsMap(Read(FlashPage()));
    EXPECT_EQ(v[c.key], c.value) << c.name;
    p_ = saved;
  }
}

TEST_F(Pages, Html5PageHandsOnItsValuesInOrder) {
  p_.General.LoadingWndSettings.ProgressBarType = 0;  // the HTML5 page keeps the standard bar
  const std::string page = Html5Page();
  const Values values = Read(page);
  // The names in this page's scripts are word characters, so the prefix "-" matches none of them
  // and no key is left out by it.
  EXPECT_EQ(Names(values, "-"),
            (std::vector<std::string>{"lwImg", "lwBgColor", "lwBarBgColor", "lwBarColor",
                                      "lwBarBounds", "lwlocation", "lwShowLoadingPercent",
                                      "lwTextColor", "iniFile", "progressType"}));
  auto v = AsMap(values);
  // The same setting gives the Flash page "0,0,0,0" and type "-1"; here the standard bar's bounds
  // and type "0" must survive it.
  EXPECT_EQ(v["lwBarBounds"], "10,20,300,12");
  EXPECT_EQ(v["iniFile"], "config_pano1.js");
  EXPECT_EQ(v["progressType"], "0");
  EXPECT_EQ(v["lwlocation"], "4");
  const std::string text = ReadFileText(page);
  for (const char* piece : {"<script type=\"text/javascript\" src=\"javascript/load.js\">",
                            "<script type=\"text/javascript\" src=\"javascript/vq_toolbar.js\">",
                            "href=\"./style/toolbar/vqvr.css\"",
                            "<div id=\"notice_content\" width=\"100%\" height=\"100%\" "
                            "style=\"display:none\"><p>To view Html5 virtual tour"}) {
    EXPECT_NE(text.find(piece), std::string::npos) << piece;
  }
}

TEST_F(Pages, CombinedPageSendsDesktopsWithAFlashPlayerToFlashAndOthersToHtml5) {
  const std::string page = MergedPagePath();
  // Loose, because this page's script has quoted strings in its fixed code that are not values and
  // would be reported as bad.
  const Values values = Read(page, false);
  // The two redirects and the script count. The redirects share one name, so they are checked by
  // position: Flash first, HTML5 second.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], (std::pair<std::string, std::string>{"href", "_flash/pano1.html"}));
  EXPECT_EQ(values[1], (std::pair<std::string, std::string>{"href", "_html5/pano1.html"}));
  const std::string text = ReadFileText(page);
  // The positions alone do not show which redirect hangs on which condition, so the branch is
  // matched as text, line break and indentation included. Changing the layout of the script breaks
  // this check.
  EXPECT_NE(text.find("if (getBrowser().platform == \"pc\" && hasFlashPlayer()) {\n"
                      "            window.location.href = \"_flash/pano1.html\";"),
            std::string::npos);
  EXPECT_NE(text.find("<meta name=\"GENERATOR\" content=\"publish_Velquin\" />"),
            std::string::npos);
  EXPECT_NE(text.find("<title>Virtual Tour Created By Tavelle</title>"), std::string::npos);
  EXPECT_EQ(text.find('\t'), std::string::npos);  // four blanks a level
}

TEST_F(Pages, NoticesLinkTheReadmeNeverAPlugInDownload) {
  const std::string text = ReadFileText(FlashPage());
  EXPECT_NE(text.find("<title>Virtual Tour Created By Tavelle</title>"), std::string::npos);
  // No catalogue is loaded in this test, so the link shows its text key; the French test finds
  // "Flash Player" in the same place.
  EXPECT_NE(text.find("Please download the latest version of <a href=\"readme.html\" "
                      "target=\"_blank\">Publish_Html_Flash_Player_Link</a> and install it"),
            std::string::npos);
  EXPECT_NE(text.find("please <a href=\"readme.html\" target=\"_self\">click here</a></p></div>"),
            std::string::npos);
  // The search covers the whole page, so an address in a doctype or namespace would fail it as
  // well as one in a link.
  EXPECT_EQ(text.find("http:"), std::string::npos);
  EXPECT_EQ(text.find("https:"), std::string::npos);
  EXPECT_EQ(text.find("\xEF\xBB\xBF"), std::string::npos);
}

TEST_F(Pages, HostileValuesStayInertText) {
  // The name cleaning turns the parentheses into underscores but leaves quotes and plus signs
  // alone, so it is the escaping that has to keep the quote from ending the literal.
  p_.General.LoadingWndSettings.BackgroundImgPath = U(world_.user() + "/a\"+alert(1)+\".jpg");
  // The version is not a file name and gets no cleaning, so all of it rests on the escaping: a
  // closing script tag, a backslash, a single quote and a line break.
  p_.VersionText = "1</script><script>alert(2)</script>\\'\n";
  // The reader prints one value per line, so the line break in the version splits it there. That
  // is why the version is compared inside Python further down, and only the image name and script
  // count are checked from this map.
  auto v = AsMap(Read(FlashPage()));
  EXPECT_EQ(v["lwImg"], "resources/a\"+alert_1_+\".jpg");
  EXPECT_EQ(v["scripts"], "3");  // no script element added
  auto h = AsMap(Read(Html5Page()));
  EXPECT_EQ(h["lwImg"], "resources/a\"+alert_1_+\".jpg");
  // The version reaches the viewer unchanged once the literal is decoded.
  const auto r = VQ::Test::RunPython(
      "import json, re, sys\n"
      "page = open(sys.argv[1], encoding='utf-8').read()\n"
      "m = re.search(r'so\\.addVariable\\(\"buildSN\", (\"(?:[^\"\\\\\\n]|\\\\.)*\")\\);', page)\n"
      "print(json.loads(m.group(1)) == '1</script><script>alert(2)</script>\\\\\\'\\n')\n",
      {FlashPage()});
  EXPECT_EQ(r.out, "True\n") << r.err;
}

TEST(PageEscapes, JavaScriptLiteralsAndColours) {
  EXPECT_EQ(TourPageWriter::JsEscape("a\\b\"c'd<e>f&g\x01h"),
            "a\\\\b\\\"c\\u0027d\\u003ce\\u003ef\\u0026g\\u0001h");
  // U+2028 counts as a line end in older JavaScript and would break the literal, so it is escaped,
  // while an ordinary accented letter stays as it is.
  EXPECT_EQ(TourPageWriter::JsEscape(wxString::FromUTF8("\xE2\x80\xA8\xC3\xA9")),
            wxString::FromUTF8("\\u2028\xC3\xA9"));
  // A colour given without alpha is opaque, so the leading 255 comes from wxColour's default.
  EXPECT_EQ(TourPageWriter::ColourToText(wxColour(255, 255, 255)), "255,255,255,255");
  EXPECT_EQ(TourPageWriter::ColourToText(wxColour(1, 2, 3, 4)), "4,1,2,3");
}

#ifdef VQ_BUILT_LANGUAGES_DIR
TEST_F(Pages, PagesAndFailuresSpeakThePublishersLanguage) {
  // The catalogue must stay alive while the pages are written, because the texts are looked up
  // then. It is a local object, so its scope covers the whole test, including the failure message
  // at the end.
  VQ::Test::UseCatalogue french(VQ_BUILT_LANGUAGES_DIR, "fr_FR");
  ASSERT_TRUE(french.ok());
  const std::string flash = ReadFileText(FlashPage());
  // The literal is split before the "e" because a hex escape takes in as many hex digits as
  // follow, and "e" is one of them.
  EXPECT_NE(flash.find("<title>Visite virtuelle cr\xC3\xA9\xC3\xA9" "e avec Tavelle</title>"),
            std::string::npos);
  EXPECT_NE(flash.find("de <a href=\"readme.html\" target=\"_blank\">Flash Player</a> et"),
            std::string::npos);
  EXPECT_NE(flash.find(">cliquez ici</a>"), std::string::npos);
  EXPECT_NE(ReadFileText(MergedPagePath()).find("content=\"Tavelle Velquin\""), std::string::npos);
  try {
    TourPageWriter(p_).WriteHtml5Page(U(world_.file("no/such/folder/p.html")));
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Impossible de cr\xC3\xA9" "er la page " + world_.file("no/such/folder/p.html"));
  }
}
#endif

TEST_F(Pages, APageThatCannotBeWrittenIsAFailure) {
  try {
    // The folder does not exist, so opening the file fails. The exception carries the full path of
    // the page, in English here and in the catalogue's language in the French test.
    TourPageWriter(p_).WriteFlashPage(U(world_.file("no/such/folder/p.html")));
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "create html file " + world_.file("no/such/folder/p.html") + " error");
  }
}

}  // namespace
