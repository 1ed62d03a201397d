// Names a tree cannot hold and nesting too deep for the parser's stack: refused on every way
// in (set, add, save, read), with files that were there left as they were.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <ostream>
#include <string>

#include "support/temp_dir.h"
#include "xml/xmlnode.h"

namespace {

using VQ::Xml::XmlNodePtr;

// The label becomes part of the gtest name, so it must be unique within its table and hold only
// letters, digits and underscores.
struct NameCase {
  const char* label;
  wxString name;
};
// gtest finds this overload by argument type. It prints the label, because the name itself may
// hold a NUL or a surrogate that does not print.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

// Builds a string from code points. Some of them cannot be written as a universal character name
// in a literal, for instance the lone surrogate 0xD800.
wxString Chars(std::initializer_list<wxUniChar::value_type> cs) {
  wxString s;
  for (auto c : cs) s += wxUniChar(c);
  return s;
}

// The two names with a NUL pass their length explicitly, since a plain literal would end at the
// NUL and test "a" or the empty name. A colon is refused only at the start; "c_d:e9" in the table
// of good names has one inside.
const NameCase kBadNames[] = {
    {"Empty", wxString()},
    {"InnerNul", wxString(L"a\0b", 3)},
    {"LeadingNul", wxString(L"\0a", 2)},
    {"Space", L"a b"},
    {"AngleBracket", L"a<b"},
    {"Quote", L"a\"b"},
    {"Ampersand", L"a&b"},
    {"LeadingDigit", L"1a"},
    {"LeadingHyphen", L"-a"},
    {"LeadingColon", L":a"},
    {"ControlCharacter", Chars({'a', 0x01})},
    {"LoneSurrogate", Chars({'a', 0xD800})},
    {"NonCharacter", Chars({'a', 0xFFFE})},
};

// Each name is also used with "2" appended, so it must stay a valid name with that suffix. 0x10000
// is the first code point beyond the 16-bit range.
const NameCase kGoodNames[] = {
    {"Plain", L"ImageParam"},
    {"Punctuation", L"a.b-c_d:e9"},
    {"Underscore", L"_x"},
    {"Umlaut", Chars({'G', 0xF6, 0xDF, 'e'})},
    {"Cjk", Chars({0x753B, 0x50CF})},
    {"Astral", Chars({0x10000, 'z'})},
};

class XmlBadName : public ::testing::TestWithParam<NameCase> {};

TEST_P(XmlBadName, IsRefusedBySetAndAdd) {
  const wxString& bad = GetParam().name;
  EXPECT_FALSE(VQ::Xml::IsXmlName(bad));
  XmlNodePtr root = VQ::Xml::NewElement();
  // A valid name is set first so that the refused call can be seen to leave it in place.
  ASSERT_TRUE(root->SetName(L"r"));
  EXPECT_FALSE(root->SetName(bad));
  EXPECT_EQ(root->GetName(), "r");
  XmlNodePtr attr = VQ::Xml::NewAttribute();
  EXPECT_FALSE(attr->SetName(bad));

  EXPECT_FALSE(VQ::Xml::AddElement(bad, L"v", root));
  EXPECT_FALSE(VQ::Xml::AddAttribute(bad, 1, root));
  // The bad level comes once after and once before a good one. All levels must be checked before
  // the first node is made, or "ok" would stay behind and the child count would be 1. For the
  // empty name these paths become "ok/" and "/ok", which are refused too.
  EXPECT_FALSE(VQ::Xml::AddElement(L"ok/" + bad, L"v", root));
  EXPECT_FALSE(VQ::Xml::AddElement(bad + L"/ok", L"v", root));
  EXPECT_EQ(root->GetChildCount(), 0u) << "nothing of a refused path is made";
  EXPECT_EQ(root->ToString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><r />");
}

INSTANTIATE_TEST_SUITE_P(Table, XmlBadName, ::testing::ValuesIn(kBadNames),
                         [](const auto& i) { return std::string(i.param.label); });

class XmlGoodName : public ::testing::TestWithParam<NameCase> {};

TEST_P(XmlGoodName, ReadsBackAsWritten) {
  const wxString& name = GetParam().name;
  XmlNodePtr root = VQ::Xml::NewElement();
  ASSERT_TRUE(root->SetName(name));
  ASSERT_TRUE(VQ::Xml::AddElement(name + L"/" + name, L"v", root));
  // Attributes and elements are both children found by name, so the "2" keeps this attribute apart
  // from the element added above.
  ASSERT_TRUE(VQ::Xml::AddAttribute(name + L"2", 7, root));
  XmlNodePtr back = VQ::Xml::NewElement();
  ASSERT_TRUE(back->Parse(wxString::FromUTF8(root->ToString().c_str())));
  EXPECT_EQ(back->GetName(), name);
  EXPECT_EQ(VQ::Xml::GetString(name + L"/" + name, back), "v");
  EXPECT_EQ(VQ::Xml::GetInt(name + L"2", back), 7);
}

INSTANTIATE_TEST_SUITE_P(Table, XmlGoodName, ::testing::ValuesIn(kGoodNames),
                         [](const auto& i) { return std::string(i.param.label); });

// The table cases run in the suite Table/XmlBadName, so this plain test does not share a suite
// with them.
TEST(XmlBadName, APathSeparatorIsNoPartOfAName) {
  XmlNodePtr node = VQ::Xml::NewElement();
  EXPECT_FALSE(node->SetName(L"a/b"));
  EXPECT_TRUE(VQ::Xml::AddElement(L"a/b", 1, node)) << "as a path it names two levels";
  EXPECT_EQ(VQ::Xml::GetInt(L"a/b", node), 1);
}

TEST(XmlBadNameOnSave, UnnamedNodeIsRefusedAndTheFileKept) {
  VQ::Test::TempDir dir;
  const std::string file = dir.file("keep.xml");
  ASSERT_TRUE(VQ::Test::WriteFileText(file, "<old />"));
  for (bool attribute : {false, true}) {
    XmlNodePtr root = VQ::Xml::NewElement();
    root->SetName(L"r");
    VQ::Xml::AddElement(L"a", 1, root);
    XmlNodePtr unnamed = attribute ? VQ::Xml::NewAttribute() : VQ::Xml::NewElement();
    // Appending accepts a node without a name, so the check has to happen when the tree is
    // written. The node sits two levels below the root, which shows that the whole tree is
    // examined.
    ASSERT_TRUE(root->GetChild(0u)->AppendChild(unnamed));
    EXPECT_FALSE(VQ::Xml::SaveToFile(root, wxString::FromUTF8(file.c_str()))) << attribute;
    EXPECT_EQ(root->ToString(), "") << attribute;
    EXPECT_EQ(VQ::Test::ReadFileText(file), "<old />") << "the file is not touched";
  }
  XmlNodePtr unnamedRoot = VQ::Xml::NewElement();
  EXPECT_FALSE(VQ::Xml::SaveToFile(unnamedRoot, wxString::FromUTF8(file.c_str())));
}

// Makes depth - 1 wrappers around one leaf: Nested(3) gives <a><a><b>t</b></a></a>. The
// self-closing leaf has "/>" inside a quoted attribute value, which must not be taken for the end
// of the tag.
std::string Nested(int depth, bool selfClosingLeaf = false) {
  std::string s;
  for (int i = 0; i < depth - 1; ++i) s += "<a>";
  s += selfClosingLeaf ? "<b x='/>'/>" : "<b>t</b>";
  for (int i = 0; i < depth - 1; ++i) s += "</a>";
  return s;
}

struct DepthCase {
  const char* label;
  std::string text;
  bool accepted;
};
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.label; }

// The deep cases surround the bound: exactly kMaxXmlDepth levels pass, one more fails. The
// siblings make 80000 elements at a depth of only 2, so a counter that forgot to step down after a
// closing or self-closing tag would refuse them. In the comment and CDATA case the only element is
// r, so its depth is 1.
const DepthCase kDepths[] = {
    {"AtTheBound", Nested(VQ::Xml::kMaxXmlDepth), true},
    {"SelfClosedLeafAtTheBound", Nested(VQ::Xml::kMaxXmlDepth, true), true},
    {"OneBeyond", Nested(VQ::Xml::kMaxXmlDepth + 1), false},
    {"FortyThousand", Nested(40000), false},
    {"FortyThousandUnclosed", [] {
       std::string s;
       for (int i = 0; i < 40000; ++i) s += "<a>";
       return s;
     }(),
     false},
    {"ManySiblingsAreFlat", [] {
       std::string s = "<r>";
       for (int i = 0; i < 40000; ++i) s += "<a/><b></b>";
       return s + "</r>";
     }(),
     true},
    {"TagsInCommentsAndCdataDoNotNest", [] {
       std::string s = "<r><!--";
       for (int i = 0; i < 1000; ++i) s += "<a>";
       s += "--><![CDATA[";
       for (int i = 0; i < 1000; ++i) s += "<a>";
       return s + "]]></r>";
     }(),
     true},
};

class XmlDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(XmlDepth, ParseFileAndDocumentAgree) {
  const DepthCase& c = GetParam();
  // The node starts with a name and a child so that a refused parse can be told from one that
  // stopped halfway.
  XmlNodePtr node = VQ::Xml::NewElement();
  node->SetName(L"keep");
  VQ::Xml::AddElement(L"old", 1, node);
  EXPECT_EQ(node->Parse(wxString::FromUTF8(c.text.c_str())), c.accepted);
  if (!c.accepted) {
    EXPECT_EQ(node->GetName(), "keep");
    EXPECT_EQ(node->GetChildCount(), 1u) << "a refused document adds nothing";
  }
  VQ::Test::TempDir dir;
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("d.xml"), c.text));
  XmlNodePtr loaded = VQ::Xml::NewElement();
  EXPECT_EQ(VQ::Xml::LoadFromFile(loaded, wxString::FromUTF8(dir.file("d.xml").c_str())),
            c.accepted);
  // The same text goes in as a string, as a file into a tree and as a file into a TinyXML
  // document, and the verdict must be the same for all three.
  TiXmlDocument doc;
  EXPECT_EQ(VQ::Xml::LoadDocument(doc, wxString::FromUTF8(dir.file("d.xml").c_str())), c.accepted);
  if (c.accepted) {
    // What was read is written again, at the same depth.
    EXPECT_NE(loaded->ToString(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, XmlDepth, ::testing::ValuesIn(kDepths),
                         [](const auto& i) { return std::string(i.param.label); });

TEST(XmlEncoding, TextThatIsNotUtf8IsRefusedBeforeTheParserSeesIt) {
  VQ::Test::TempDir dir;
  // A hex escape in C++ takes every hex digit that follows, so each one here is followed by
  // another escape, a character that is not a hex digit or the end of the literal.
  const std::string cases[] = {
      std::string("<r>\xFF</r>"),                // no UTF-8 byte at all
      std::string("<r a=\"\xC3\"/>"),            // a lead byte without its follower
      std::string("<r>\xED\xA0\x80</r>"),        // a surrogate
      std::string("<r>\xC0\xAF</r>"),             // an overlong form
      std::string("<r\x85/>"),                    // a follower where a name begins
      std::string("<r>\xF0\x9F\x98"),            // cut short at the very end
  };
  for (const std::string& text : cases) {
    ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("b.xml"), text));
    XmlNodePtr node = VQ::Xml::NewElement();
    EXPECT_FALSE(VQ::Xml::LoadFromFile(node, wxString::FromUTF8(dir.file("b.xml").c_str())))
        << text;
    TiXmlDocument doc;
    EXPECT_FALSE(VQ::Xml::ParseDocument(doc, text)) << text;
  }
  TiXmlDocument doc;
  // The counterpart to the refusals: sequences of two, three and four bytes are accepted, the
  // first one even inside an element name.
  EXPECT_TRUE(VQ::Xml::ParseDocument(doc, "<r\xC3\xA9 a=\"\xE2\x82\xAC\xF0\x9F\x98\x80\"/>"));
}

TEST(XmlDepthOnWrite, ATreeBuiltTooDeepIsRefusedAndFreedWithoutRecursion) {
  XmlNodePtr root = VQ::Xml::NewElement();
  root->SetName(L"r");
  wxString path = L"a";
  // The path gets kMaxXmlDepth - 1 levels, and the root makes up the last one. With a bound of 5
  // the loop runs three times and gives a/a/a/a below r.
  for (int i = 1; i < VQ::Xml::kMaxXmlDepth - 1; ++i) path += L"/a";
  ASSERT_TRUE(VQ::Xml::AddElement(path, L"deep", root));
  EXPECT_NE(root->ToString(), "") << "the bound itself is written";
  // Adding knows no depth limit; only writing the tree does.
  ASSERT_TRUE(VQ::Xml::AddElement(path + L"/a", L"deeper", root));
  EXPECT_EQ(root->ToString(), "") << "one more level is refused";

  // A hundred thousand levels through the node API: changed, refused, and freed.
  XmlNodePtr top = VQ::Xml::NewElement();
  top->SetName(L"t");
  XmlNodePtr at = top;
  // Each call returns the new node, which becomes the parent of the next, so no long path has to
  // be walked.
  for (int i = 0; i < 100000; ++i) at = VQ::Xml::AddElement(L"a", L"", at);
  // Gives up the second reference into the chain, so that resetting top below releases all levels
  // at once.
  at.reset();
  VQ::Test::TempDir dir;
  EXPECT_FALSE(VQ::Xml::SaveToFile(top, wxString::FromUTF8(dir.file("x.xml").c_str())));
  // Save has a path and a changed tree here, so its failure comes from the depth and not from a
  // missing path.
  top->SetFilePath(wxString::FromUTF8(dir.file("x.xml").c_str()));
  EXPECT_FALSE(top->Save()) << "modified, but not writable";
  // Frees the chain inside the test. One nested destructor call per level would need a hundred
  // thousand stack frames.
  top.reset();
}

}  // namespace
