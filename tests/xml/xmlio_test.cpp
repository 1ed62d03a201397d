// Reading and writing trees: files, text, modified flags, encodings and the numeric locale.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tinyxml.h>
#include <unistd.h>
#include <locale.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "support/locales.h"
#include "support/temp_dir.h"
#include "xml/xmlnode.h"
#include "xml/xmlnodebase.h"

namespace {

using VQ::Xml::XmlNodePtr;

// The modified flag is read through the base class. The cast to a reference throws std::bad_cast
// if the node is of another type, and the pointer must not be null.
bool Modified(const XmlNodePtr& n) {
  return dynamic_cast<VQ::Xml::XmlNodeBase&>(*n).IsModified();
}

// Any failure of stat counts as absent, whatever its reason.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

TEST(XmlRead, MixedContentKeepsTheLastTextAndChildOrder) {
  XmlNodePtr node = VQ::Xml::NewElement();
  // The element has two runs of text, "t" and "u"; the later one replaces the earlier as the
  // value. The attribute x becomes a child as well and stands before the element c.
  ASSERT_TRUE(node->Parse(L"<r x=\"1\">t<c/>u</r>"));
  EXPECT_EQ(node->GetName(), "r");
  EXPECT_EQ(node->GetValue(), "u");
  ASSERT_EQ(node->GetChildCount(), 2u);
  EXPECT_FALSE(node->GetChild(0u)->IsElement());
  EXPECT_EQ(node->GetChild(0u)->GetName(), "x");
  EXPECT_EQ(node->GetChild(0u)->GetValue(), "1");
  EXPECT_TRUE(node->GetChild(1u)->IsElement());
  EXPECT_EQ(node->GetChild(1u)->GetName(), "c");
  EXPECT_FALSE(Modified(node)) << "a tree just read is unmarked";
}

TEST(XmlRead, ParsedContentGoesAfterExistingChildren) {
  XmlNodePtr node = VQ::Xml::NewElement();
  node->SetName(L"old");
  node->SetValue(L"keep");
  VQ::Xml::AddElement(L"first", L"1", node);
  // Parsing into a node that is in use replaces its name but appends to its children. The "2" is
  // the text of second and not of new, so it does not touch the value.
  ASSERT_TRUE(node->Parse(L"<new><second>2</second></new>"));
  EXPECT_EQ(node->GetName(), "new");
  EXPECT_EQ(node->GetValue(), "keep") << "no text in the element, so the value stays";
  ASSERT_EQ(node->GetChildCount(), 2u);
  EXPECT_EQ(node->GetChild(0u)->GetName(), "first");
  EXPECT_EQ(node->GetChild(1u)->GetName(), "second");
}

TEST(XmlRead, CommentsSkippedCdataIsText) {
  XmlNodePtr node = VQ::Xml::NewElement();
  // The declaration and both comments leave no trace in the tree, and the "<" in the CDATA section
  // is taken literally.
  ASSERT_TRUE(node->Parse(L"<?xml version=\"1.0\"?><!-- c --><r><!--x--><![CDATA[a<b]]></r>"));
  EXPECT_EQ(node->GetValue(), "a<b");
  EXPECT_EQ(node->GetChildCount(), 0u);
}

struct BadText {
  const char* name;
  const wchar_t* text;
};
// Lets gtest show the case name instead of the bytes of the struct.
void PrintTo(const BadText& c, std::ostream* os) { *os << c.name; }
// The third text has only a declaration and a comment, so there is no root element to build a tree
// from.
const BadText kBad[] = {{"Empty", L""},
                        {"Unclosed", L"<r><a></r>"},
                        {"NoElement", L"<?xml version=\"1.0\"?><!-- only -->"},
                        {"Garbage", L"not xml"}};
class XmlBadText : public ::testing::TestWithParam<BadText> {};
TEST_P(XmlBadText, IsRefused) {
  XmlNodePtr node = VQ::Xml::NewElement();
  EXPECT_FALSE(node->Parse(GetParam().text));
  // The node had no name before, so an empty name shows that the failed parse left none behind.
  EXPECT_EQ(node->GetName(), "");
}
INSTANTIATE_TEST_SUITE_P(All, XmlBadText, ::testing::ValuesIn(kBad),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(XmlRead, IntoAnAttributeIsRefused) {
  EXPECT_FALSE(VQ::Xml::ParseString(VQ::Xml::NewAttribute(), L"<r/>"));
}

TEST(XmlRead, DocumentToNodeTakesTheFirstElement) {
  TiXmlDocument doc;
  // Naming the encoding keeps TinyXML from guessing it, as the text has no declaration.
  doc.Parse("<a v=\"1\"/>", nullptr, TIXML_ENCODING_UTF8);
  ASSERT_FALSE(doc.Error());
  XmlNodePtr node = VQ::Xml::NewElement();
  ASSERT_TRUE(VQ::Xml::DocumentToNode(doc, node));
  EXPECT_EQ(node->GetName(), "a");
  EXPECT_EQ(VQ::Xml::GetInt(L"v", node), 1);
  TiXmlDocument empty;
  // A document without a root element gives false.
  EXPECT_FALSE(VQ::Xml::DocumentToNode(empty, VQ::Xml::NewElement()));
}

TEST(XmlWrite, TextComesBeforeChildElementsAndDeclarationFirst) {
  VQ::Test::TempDir dir;
  XmlNodePtr r = VQ::Xml::NewElement();
  r->SetName(L"r");
  r->SetValue(L"t");
  // The child is added before the attribute, yet the attribute has to be written in the start tag
  // of r.
  VQ::Xml::AddElement(L"c", L"", r);
  VQ::Xml::AddAttribute(L"x", 1, r);
  ASSERT_TRUE(VQ::Xml::SaveToFile(r, dir.file("o.xml")));
  const std::string text = VQ::Test::ReadFileText(dir.file("o.xml"));
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 0), 0u) << text;
  EXPECT_EQ(text.find("standalone"), std::string::npos);
  const size_t open = text.find("<r x=\"1\">");
  // The start tag has nine characters, so open + 8 is its closing '>' and the search finds the
  // text, not a letter in the declaration. Should the tag be missing, the assertion below ends the
  // test before the positions are compared.
  const size_t t = text.find('t', open + 8);
  const size_t c = text.find("<c />");
  ASSERT_NE(open, std::string::npos) << text;
  ASSERT_NE(c, std::string::npos) << text;
  EXPECT_LT(t, c) << text;
  EXPECT_FALSE(Modified(r));
  // The string form has no line breaks or indentation and can be compared as a whole; the file
  // above is only searched for its parts.
  EXPECT_EQ(r->ToString(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><r x=\"1\">t<c /></r>");
}

TEST(XmlWrite, AnUnnamedRootOrAnEmptyPathFails) {
  XmlNodePtr r = VQ::Xml::NewElement();
  r->SetName(L"r");
  XmlNodePtr unnamed = VQ::Xml::NewElement();
  VQ::Test::TempDir dir;
  EXPECT_EQ(unnamed->ToString(), "");
  EXPECT_FALSE(VQ::Xml::SaveToFile(unnamed, dir.file("u.xml")));
  EXPECT_FALSE(VQ::Xml::SaveToFile(r, L""));
}

TEST(XmlWrite, Utf8RoundTripsThroughAFile) {
  VQ::Test::TempDir dir;
  const wxString name = wxString::FromUTF8("Z\xC3\xBCrich");
  // The value mixes characters of three and four bytes with "&" and "<", which need escaping, and
  // is used both as element text and as an attribute value.
  const wxString value = wxString::FromUTF8("\xE6\x9D\xB1\xE4\xBA\xAC \xE2\x80\x93 & <ok> \xF0\x9F\x93\xB7");
  XmlNodePtr r = VQ::Xml::NewElement();
  r->SetName(L"r");
  VQ::Xml::AddElement(name, value, r);
  VQ::Xml::AddAttribute(L"a", value, r);
  const wxString path = wxString::FromUTF8((dir.path() + "/\xC3\xA9t\xC3\xA9.xml").c_str());
  ASSERT_TRUE(VQ::Xml::SaveToFile(r, path));
  // Reads the raw bytes, because a name written in another form could still survive the round trip
  // below.
  const std::string bytes = VQ::Test::ReadFileText(dir.path() + "/\xC3\xA9t\xC3\xA9.xml");
  EXPECT_NE(bytes.find("Z\xC3\xBCrich"), std::string::npos) << "names are written as UTF-8";
  XmlNodePtr back = VQ::Xml::NewElement();
  ASSERT_TRUE(VQ::Xml::LoadFromFile(back, path));
  EXPECT_EQ(VQ::Xml::GetString(name, back), value);
  EXPECT_EQ(VQ::Xml::GetString(L"a", back), value);
}

TEST(XmlSave, WritesOnlyWhenChanged) {
  VQ::Test::TempDir dir;
  const std::string file = dir.file("p.xml");
  ASSERT_TRUE(VQ::Test::WriteFileText(file, "<p><v>1</v></p>"));
  XmlNodePtr root = VQ::Xml::NewElement();
  EXPECT_TRUE(root->SetFilePath(wxString::FromUTF8(file.c_str())));
  ASSERT_TRUE(root->Load());
  XmlNodePtr v = root->GetChild(L"v");
  ASSERT_TRUE(v);

  // Deleting the file turns it into a probe: it exists again only if Save really wrote it.
  ASSERT_EQ(::unlink(file.c_str()), 0);
  // Setting the value it already has does not mark the node, and Save then reports success without
  // writing.
  EXPECT_TRUE(v->SetValue(L"1"));
  EXPECT_TRUE(root->Save());
  EXPECT_FALSE(Exists(file)) << "an unchanged tree is not written";

  // The change is made on a child, and saving through the root must still notice it.
  v->SetValue(L"2");
  EXPECT_TRUE(root->Save());
  ASSERT_TRUE(Exists(file));
  XmlNodePtr back = VQ::Xml::NewElement();
  ASSERT_TRUE(VQ::Xml::LoadFromFile(back, wxString::FromUTF8(file.c_str())));
  EXPECT_EQ(VQ::Xml::GetInt(L"v", back), 2);

  ASSERT_EQ(::unlink(file.c_str()), 0);
  EXPECT_TRUE(root->Save());
  EXPECT_FALSE(Exists(file)) << "the save unmarked the tree";
}

TEST(XmlSave, EmptyPathFailsEvenWhenModified) {
  XmlNodePtr root = VQ::Xml::NewElement();
  root->SetName(L"r");
  // Naming a new node already marks it, so the failure of Save below is due to the missing path.
  ASSERT_TRUE(Modified(root));
  EXPECT_FALSE(root->Save());
  EXPECT_FALSE(root->Load());
}

TEST(XmlSave, AFailedWriteKeepsTheTreeMarkedForTheNextTry) {
  VQ::Test::TempDir dir;
  XmlNodePtr root = VQ::Xml::NewElement();
  root->SetName(L"r");
  VQ::Xml::AddElement(L"v", 1, root);
  // The directory does not exist yet, which makes the write fail.
  root->SetFilePath(wxString::FromUTF8(dir.file("missing/p.xml").c_str()));
  EXPECT_FALSE(root->Save());
  EXPECT_TRUE(Modified(root));
  ASSERT_EQ(::mkdir(dir.file("missing").c_str(), 0700), 0);
  // A lost mark would let this Save return true without writing anything, so the content of the
  // file is checked as well.
  EXPECT_TRUE(root->Save());
  EXPECT_NE(VQ::Test::ReadFileText(dir.file("missing/p.xml")).find("<v>1</v>"), std::string::npos);
}

TEST(XmlLoad, MissingOrBrokenFilesFail) {
  VQ::Test::TempDir dir;
  XmlNodePtr root = VQ::Xml::NewElement();
  EXPECT_FALSE(VQ::Xml::LoadFromFile(root, wxString::FromUTF8(dir.file("none.xml").c_str())));
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("bad.xml"), "<r><a></r>"));
  EXPECT_FALSE(VQ::Xml::LoadFromFile(root, wxString::FromUTF8(dir.file("bad.xml").c_str())));
  // The broken file opens r and a before its error, but neither of them may leave a child in the
  // tree.
  EXPECT_EQ(root->GetChildCount(), 0u);
}

// Doubles must be written and read with '.' under a locale whose decimal mark is ','.
// Run in a child process so this process's locale never changes.
const double kValues[] = {0.1, 116.397, -1.0 / 3.0, 2.5e-7, 300.0};

// Reports by number because it runs in the forked child, where a failed gtest check would not
// reach the parent's result. The codes are spelled out in the message of the test below.
int RoundTripUnderCurrentLocale() {
  char probe[16];
  std::snprintf(probe, sizeof probe, "%g", 1.5);
  // Proves first that the comma is in effect; otherwise the round trip would pass without testing
  // anything.
  if (std::strcmp(probe, "1,5") != 0) return 4;  // the locale is not in effect
  XmlNodePtr root = VQ::Xml::NewElement();
  root->SetName(L"r");
  for (size_t i = 0; i < sizeof kValues / sizeof kValues[0]; ++i) {
    VQ::Xml::AddElement(wxString::Format("v%zu", i), kValues[i], root);
  }
  const std::string text = root->ToString();
  // Neither the names nor the markup contain a comma, so one in the text can only come from a
  // number.
  if (text.find(',') != std::string::npos) return 5;
  XmlNodePtr back = VQ::Xml::NewElement();
  if (!back->Parse(wxString::FromUTF8(text.c_str()))) return 6;
  for (size_t i = 0; i < sizeof kValues / sizeof kValues[0]; ++i) {
    // The comparison is exact on purpose: the text must carry enough digits to restore the same
    // double, which for -1/3 takes far more than the six that "%g" prints.
    if (VQ::Xml::GetDouble(wxString::Format("v%zu", i), back) != kValues[i]) return 7;
  }
  // A null argument only asks for the current locale. It guards against a conversion that switches
  // to "C" and does not switch back.
  if (std::strcmp(std::setlocale(LC_NUMERIC, nullptr), "C") == 0) return 8;  // locale changed
  return 0;
}

TEST(XmlDouble, IndependentOfACommaDecimalLocale) {
  const char* name = "de_DE.UTF-8";
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({name});
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  // The child leaves through _exit on both of its paths, so it never returns into gtest, and
  // output buffers copied from the parent are not flushed a second time.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const VQ::Test::UseLocales use(locales);
    if (!std::setlocale(LC_NUMERIC, name)) ::_exit(3);
    ::_exit(RoundTripUnderCurrentLocale());
  }
  int status = 0;
  // The exit status may be read only after a normal exit; a child killed by a signal fails the
  // assertion that follows.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  // Code 3 means that the locale could not be selected, which skips the test instead of failing
  // it.
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "the child could not select de_DE.UTF-8";
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "4 locale inactive, 5 comma written, 6 parse, 7 value changed, 8 locale reset";
}

}  // namespace
