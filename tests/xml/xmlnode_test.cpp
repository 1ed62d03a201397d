// Node operations, paths and typed values of the XML layer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "xml/xmlnode.h"
#include "xml/xmlnodebase.h"

namespace {

using VQ::Xml::XmlNodePtr;

// Parses into a fresh element, which itself becomes the text's outer element: after "<r><a/></r>",
// child 0 of the result is a, not r. A failed parse is reported with EXPECT because GoogleTest's
// ASSERT macros need a void function, so the caller still gets a node and carries on.
XmlNodePtr ParseTree(const wchar_t* text) {
  XmlNodePtr root = VQ::Xml::NewElement();
  EXPECT_TRUE(root->Parse(text)) << wxString(text);
  return root;
}

// IsModified is reached through XmlNodeBase, hence the downcast. Casting to a reference makes a
// node of another type throw std::bad_cast instead of yielding a null pointer; n itself must not
// be null, as it is dereferenced first.
bool Modified(const XmlNodePtr& n) {
  return dynamic_cast<VQ::Xml::XmlNodeBase&>(*n).IsModified();
}

// ---- reference counting ----

class Counted : public VQ::Util::Object {
 public:
  // The flag must outlive the object, because the destructor writes through this pointer.
  explicit Counted(bool* gone) : gone_(gone) {}
  ~Counted() override { *gone_ = true; }

 private:
  bool* gone_;
};

// AddRef and Release return the count after the call, so each pair reads the count and puts it
// back. With one handle the pair gives 2 then 1, with a second handle 3 then 2. The raw pointer is
// used only while a handle keeps the object alive.
TEST(Object, HandlesCountReferencesAndTheLastOneDeletes) {
  bool gone = false;
  auto* raw = new Counted(&gone);
  {
    VQ::Util::ObjectPtr<Counted> a(raw);
    EXPECT_EQ(raw->AddRef(), 2);
    EXPECT_EQ(raw->Release(), 1);
    {
      VQ::Util::ObjectPtr<Counted> b = a;
      EXPECT_EQ(raw->AddRef(), 3);
      EXPECT_EQ(raw->Release(), 2);
    }
    // A move hands the reference over, leaving a empty and c the sole owner. The object therefore
    // survives this line and dies when c leaves the scope.
    VQ::Util::ObjectPtr<Counted> c(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_FALSE(gone);
  }
  EXPECT_TRUE(gone);
}

TEST(Object, ReleasingAParentReleasesItsChildren) {
  XmlNodePtr root = VQ::Xml::NewElement();
  XmlNodePtr child = VQ::Xml::AddElement(L"a", L"1", root);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->AddRef(), 3);  // the parent's slot, our handle, this call
  child->Release();
  // Dropping the last handle on the root destroys it and frees its slot's reference to the child.
  // Our handle is then the only one left, so the next AddRef gives 1 + 1 = 2.
  root.reset();
  EXPECT_EQ(child->AddRef(), 2);
  child->Release();
}

// ---- paths ----

struct PathCase {
  const char* name;
  const wchar_t* path;
  bool found;
  // Compared only when found is true; in the other rows it is a filler.
  const wchar_t* value;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// raw bytes, so it must stay in the same namespace as the type.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// Each path is resolved against the tree in the test below. "a/b" fails although a b exists: only
// the first a is entered, and it holds just x, with no return to the second a. The names become
// test name suffixes, so they must be unique and made of letters and digits.
const PathCase kPaths[] = {
    {"FirstChildOfNameOnly", L"a/b", false, L""},
    {"Nested", L"c/d", true, L"3"},
    {"AttributeAlike", L"c/k", true, L"v"},
    {"TrailingSlashIgnored", L"a/x/", true, L"1"},
    {"CaseMatters", L"C/d", false, L""},
    {"EmptyNameNotPresent", L"", false, L""},
    {"MissingLeaf", L"c/zz", false, L""},
    {"NoChildrenBelowAttribute", L"c/k/z", false, L""},
};

class XmlPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(XmlPath, ResolvesFirstMatches) {
  const PathCase& c = GetParam();
  XmlNodePtr root = ParseTree(L"<r><a><x>1</x></a><a><b>2</b></a><c k=\"v\"><d>3</d></c></r>");
  XmlNodePtr found;
  // A mismatch has to stop the test here, since found is dereferenced further down. The two checks
  // that follow hold GetChild and GetString to the same answer as FindNode.
  ASSERT_EQ(VQ::Xml::FindNode(root, c.path, found), c.found);
  EXPECT_EQ(static_cast<bool>(root->GetChild(wxString(c.path))), c.found);
  EXPECT_EQ(VQ::Xml::GetString(c.path, L"dflt", root), c.found ? wxString(c.value) : "dflt");
  if (c.found) {
    EXPECT_EQ(found->GetValue(), c.value);
  }
}

INSTANTIATE_TEST_SUITE_P(All, XmlPath, ::testing::ValuesIn(kPaths),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(XmlPath, AnEmptyStepFindsANodeNeverNamedButAddsNothing) {
  XmlNodePtr root = VQ::Xml::NewElement();
  EXPECT_FALSE(VQ::Xml::AddElement(L"", L"", root));
  EXPECT_FALSE(VQ::Xml::AddElement(L"/q", L"deep", root));
  // Both adds must fail without side effects: "/q" would need a parent with an empty name, and
  // none may be left behind.
  EXPECT_EQ(root->GetChildCount(), 0u);
  XmlNodePtr unnamed = VQ::Xml::NewElement();
  ASSERT_TRUE(root->AppendChild(unnamed));
  XmlNodePtr found;
  EXPECT_TRUE(VQ::Xml::FindNode(root, L"", found));
  EXPECT_EQ(found, unnamed);
}

// ---- adding ----

TEST(XmlAdd, SamePathTwiceMakesSiblingsUnderTheSameParents) {
  XmlNodePtr root = VQ::Xml::NewElement();
  XmlNodePtr c1 = VQ::Xml::AddElement(L"a/b/c", L"1", root);
  // The parents a and b made by the first call are reused; only the last step of a path makes a
  // new node each time.
  XmlNodePtr c2 = VQ::Xml::AddElement(L"a/b/c", L"2", root);
  ASSERT_TRUE(c1 && c2);
  EXPECT_NE(c1, c2);
  ASSERT_EQ(root->GetChildCount(), 1u);
  XmlNodePtr a = root->GetChild(0u);
  ASSERT_EQ(a->GetChildCount(), 1u);
  XmlNodePtr b = a->GetChild(0u);
  EXPECT_EQ(b->GetName(), "b");
  EXPECT_EQ(b->GetValue(), "");
  ASSERT_EQ(b->GetChildCount(), 2u);
  EXPECT_EQ(b->GetChild(0u), c1);
  EXPECT_EQ(b->GetChild(1u), c2);
  EXPECT_EQ(VQ::Xml::GetString(L"a/b/c", root), "1") << "the first sibling wins";
}

TEST(XmlAdd, AttributesAreChildrenOfTheirElement) {
  XmlNodePtr root = VQ::Xml::NewElement();
  // The missing parent img is made as an element; only the last step becomes an attribute.
  XmlNodePtr attr = VQ::Xml::AddAttribute(L"img/w", 640, root);
  ASSERT_TRUE(attr);
  EXPECT_FALSE(attr->IsElement());
  EXPECT_TRUE(root->GetChild(0u)->IsElement());
  EXPECT_EQ(VQ::Xml::GetInt(L"img/w", root), 640);
  EXPECT_EQ(root->ToString(), std::string());  // the root has no name yet
  root->SetName(L"r");
  EXPECT_NE(root->ToString().find("<img w=\"640\" />"), std::string::npos) << root->ToString();
}

TEST(XmlAdd, BelowAnAttributeTheNodeStaysUnattached) {
  XmlNodePtr root = VQ::Xml::NewElement();
  XmlNodePtr attr = VQ::Xml::AddAttribute(L"k", L"v", root);
  // A non-null result does not prove that the node was attached. The parent k is an attribute and
  // takes no children, so the new node is held by this handle alone and both child counts stay as
  // they were.
  XmlNodePtr made = VQ::Xml::AddElement(L"k/z", L"1", root);
  ASSERT_TRUE(made);
  EXPECT_EQ(attr->GetChildCount(), 0u);
  EXPECT_EQ(root->GetChildCount(), 1u);
  XmlNodePtr missing = VQ::Xml::AddElement(L"k/z/y", L"1", root);
  EXPECT_FALSE(missing) << "the parent k/z can never be made";
}

TEST(XmlAdd, NullNodeGivesNull) {
  EXPECT_FALSE(VQ::Xml::AddElement(L"a", L"1", XmlNodePtr()));
  EXPECT_FALSE(VQ::Xml::AddAttribute(L"a/b", 1.5, XmlNodePtr()));
  EXPECT_EQ(VQ::Xml::GetInt(L"a", 7, XmlNodePtr()), 7);
}

TEST(XmlAdd, NodeFirstFormMatches) {
  XmlNodePtr root = VQ::Xml::NewElement();
  VQ::Xml::AddElement(root, L"p/q", 2.5);
  VQ::Xml::AddAttribute(root, L"p/flag", true);
  EXPECT_EQ(VQ::Xml::GetDouble(L"p/q", root), 2.5);
  EXPECT_TRUE(VQ::Xml::GetBool(L"p/flag", root));
}

// ---- typed values ----

struct TextCase {
  const char* name;
  // Holds a function rather than a value, so that each row picks its AddElement or AddAttribute
  // overload by the static type of its argument. The lambdas must capture nothing to convert to
  // this pointer.
  XmlNodePtr (*add)(const XmlNodePtr& root);
  const wchar_t* text;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Doubles are stored as the shortest text that reads back to the same value: 116.397 stays short,
// while 0.1 + 0.2 needs all 17 digits. The string rows guard overload choice, since a pointer
// converts to bool more readily than to a string class. Narrow text is taken as UTF-8, so the
// bytes C3 A4 become one character.
const TextCase kTexts[] = {
    {"IntNegative", [](const XmlNodePtr& r) { return VQ::Xml::AddElement(L"v", -42, r); },
     L"-42"},
    {"BoolTrue", [](const XmlNodePtr& r) { return VQ::Xml::AddElement(L"v", true, r); },
     L"true"},
    {"BoolFalse", [](const XmlNodePtr& r) { return VQ::Xml::AddAttribute(L"v", false, r); },
     L"false"},
    {"DoubleIntegral", [](const XmlNodePtr& r) { return VQ::Xml::AddElement(L"v", 300.0, r); },
     L"300"},
    {"DoubleNegIntegral",
     [](const XmlNodePtr& r) { return VQ::Xml::AddElement(L"v", -180.0, r); }, L"-180"},
    {"DoubleShortest", [](const XmlNodePtr& r) { return VQ::Xml::AddElement(L"v", 116.397, r); },
     L"116.397"},
    {"DoubleSmall", [](const XmlNodePtr& r) { return VQ::Xml::AddElement(L"v", 1e-05, r); },
     L"1e-05"},
    {"DoubleFull", [](const XmlNodePtr& r) { return VQ::Xml::AddElement(L"v", 0.1 + 0.2, r); },
     L"0.30000000000000004"},
    {"WideCString", [](const XmlNodePtr& r) { return VQ::Xml::AddElement(L"v", L"w", r); },
     L"w"},
    {"NarrowCStringIsText",
     [](const XmlNodePtr& r) { return VQ::Xml::AddElement(L"v", "n\xC3\xA4", r); }, L"n\u00e4"},
};

class XmlValueText : public ::testing::TestWithParam<TextCase> {};

TEST_P(XmlValueText, IsStoredAs) {
  XmlNodePtr root = VQ::Xml::NewElement();
  XmlNodePtr n = GetParam().add(root);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->GetValue(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(All, XmlValueText, ::testing::ValuesIn(kTexts),
                         [](const auto& i) { return std::string(i.param.name); });

struct ReadCase {
  const char* name;
  const wchar_t* stored;  // nullptr: the path is absent
  int asInt;              // with default 99
  bool asBool;            // with default true
  double asDouble;        // with default -1
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Numbers are read from the longest usable prefix: "2.5e3" stops at the point for an int and gives
// 2, but gives 2500 as a double. Text that is present but unreadable yields 0 or false, not the
// default, which is kept for an absent path. Only the exact text "true" reads as true.
const ReadCase kReads[] = {
    {"DigitsThenLetters", L"12ab", 12, false, 12.0},
    {"LettersOnly", L"ab", 0, false, 0.0},
    {"LeadingBlankAndSign", L"  -7", -7, false, -7.0},
    {"Exponent", L"2.5e3", 2, false, 2500.0},
    {"CapitalTrue", L"True", 0, false, 0.0},
    {"ExactTrue", L"true", 0, true, 0.0},
    {"Empty", L"", 0, false, 0.0},
    {"IntOverflowClamps", L"99999999999", 2147483647, false, 99999999999.0},
    {"Absent", nullptr, 99, true, -1.0},
};

class XmlRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(XmlRead, ConvertsOrDefaults) {
  const ReadCase& c = GetParam();
  XmlNodePtr root = VQ::Xml::NewElement();
  // Skipping the add for nullptr is what separates the Absent row from the Empty row, where the
  // node exists with no text.
  if (c.stored) VQ::Xml::AddElement(L"v", wxString(c.stored), root);
  EXPECT_EQ(VQ::Xml::GetInt(L"v", 99, root), c.asInt);
  EXPECT_EQ(VQ::Xml::GetBool(L"v", true, root), c.asBool);
  EXPECT_EQ(VQ::Xml::GetDouble(L"v", -1.0, root), c.asDouble);
  // The forms without a default fall back to 0, false and an empty string when the path is absent.
  EXPECT_EQ(VQ::Xml::GetInt(L"v", root), c.stored ? c.asInt : 0);
  EXPECT_EQ(VQ::Xml::GetBool(L"v", root), c.stored ? c.asBool : false);
  EXPECT_EQ(VQ::Xml::GetString(L"v", root), c.stored ? wxString(c.stored) : wxString());
}

INSTANTIATE_TEST_SUITE_P(All, XmlRead, ::testing::ValuesIn(kReads),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(XmlRead, AttributeNodeGivesDefaults) {
  XmlNodePtr attr = VQ::Xml::NewAttribute();
  // The empty path looks for an unnamed child, not for the node itself, and an attribute has no
  // children to offer.
  EXPECT_EQ(VQ::Xml::GetString(L"", L"d", attr), "d");
  EXPECT_EQ(VQ::Xml::GetDouble(L"x", 4.5, attr), 4.5);
}

// Values that lose digits at six significant figures, and the extremes.
const double kDoubles[] = {0.1,     1.0 / 3.0, 116.397,  -180.0, 1e-300, 5e-324, DBL_MAX,
                           -DBL_MIN, 1.2345678901234567e-7, M_PI, 0.0,  123456789.125};

TEST(XmlDouble, RoundTripsExactlyThroughText) {
  XmlNodePtr root = VQ::Xml::NewElement();
  // Needed before writing, as an unnamed root serializes to an empty string.
  root->SetName(L"r");
  const size_t n = sizeof(kDoubles) / sizeof(kDoubles[0]);
  for (size_t i = 0; i < n; ++i) {
    // The index keeps every name distinct; with repeated names, a lookup would return the first
    // sibling each time.
    VQ::Xml::AddElement(wxString::Format("e%zu", i), kDoubles[i], root);
    VQ::Xml::AddAttribute(wxString::Format("a%zu", i), kDoubles[i], root);
  }
  XmlNodePtr back = VQ::Xml::NewElement();
  ASSERT_TRUE(back->Parse(wxString::FromUTF8(root->ToString().c_str())));
  for (size_t i = 0; i < n; ++i) {
    // Exact equality is deliberate: EXPECT_DOUBLE_EQ tolerates 4 units in the last place and would
    // accept 0 for 5e-324.
    EXPECT_EQ(VQ::Xml::GetDouble(wxString::Format("e%zu", i), back), kDoubles[i]) << i;
    EXPECT_EQ(VQ::Xml::GetDouble(wxString::Format("a%zu", i), back), kDoubles[i]) << i;
  }
}

// ---- node operations ----

TEST(XmlNodeOps, InsertChildPlacesAndRefusesOutOfRange) {
  XmlNodePtr root = VQ::Xml::NewElement();
  XmlNodePtr a = VQ::Xml::NewElement();
  XmlNodePtr b = VQ::Xml::NewElement();
  XmlNodePtr c = VQ::Xml::NewElement();
  EXPECT_TRUE(root->InsertChild(0, a));
  EXPECT_TRUE(root->InsertChild(1, b)) << "index equal to the count appends";
  // Later children shift up: the list goes from a, b to c, a, b. With three children the highest
  // valid index is 3, so 4 is refused.
  EXPECT_TRUE(root->InsertChild(0, c));
  EXPECT_FALSE(root->InsertChild(4, VQ::Xml::NewElement()));
  ASSERT_EQ(root->GetChildCount(), 3u);
  EXPECT_EQ(root->GetChild(0u), c);
  EXPECT_EQ(root->GetChild(1u), a);
  EXPECT_EQ(root->GetChild(2u), b);
  EXPECT_TRUE(root->InsertChild(3, a)) << "a node may sit twice when inserted";
  EXPECT_EQ(root->GetChildCount(), 4u);
  EXPECT_FALSE(root->InsertChild(0, XmlNodePtr()));
}

// Parents hold counted references to their children, so a cycle would keep its own counts above
// zero and never be freed. The refusals cover the node itself, its direct parent and a more
// distant ancestor; the last line shows that the leaf does accept an unrelated node.
TEST(XmlNodeOps, CyclesAreRefused) {
  XmlNodePtr root = VQ::Xml::NewElement();
  XmlNodePtr mid = VQ::Xml::AddElement(L"m", L"", root);
  XmlNodePtr leaf = VQ::Xml::AddElement(L"m/l", L"", root);
  EXPECT_FALSE(root->InsertChild(0, root));
  EXPECT_FALSE(leaf->InsertChild(0, root));
  EXPECT_FALSE(leaf->InsertChild(0, mid));
  EXPECT_FALSE(root->AppendChild(root));
  EXPECT_FALSE(leaf->AppendChild(mid));
  EXPECT_EQ(leaf->GetChildCount(), 0u);
  EXPECT_TRUE(leaf->AppendChild(VQ::Xml::NewElement()));
}

TEST(XmlNodeOps, AppendChildRefusesDuplicatesAndAttributes) {
  XmlNodePtr root = VQ::Xml::NewElement();
  XmlNodePtr a = VQ::Xml::NewElement();
  EXPECT_TRUE(root->AppendChild(a));
  // Unlike InsertChild, AppendChild refuses a node that this parent already holds.
  EXPECT_FALSE(root->AppendChild(a));
  XmlNodePtr attr = VQ::Xml::NewAttribute();
  EXPECT_FALSE(attr->AppendChild(VQ::Xml::NewElement()));
  EXPECT_FALSE(attr->InsertChild(0, VQ::Xml::NewElement()));
  EXPECT_FALSE(attr->SetFilePath(L"/x.xml"));
  EXPECT_EQ(attr->GetFilePath(), "");
  EXPECT_FALSE(attr->GetChild(0u));
  EXPECT_FALSE(attr->RemoveChild(L"x"));
}

TEST(XmlNodeOps, RemoveChildByNodeIndexAndPath) {
  XmlNodePtr root = ParseTree(L"<r><a><b/><c/></a><d/><e/></r>");
  XmlNodePtr d = root->GetChild(1u);
  EXPECT_FALSE(root->RemoveChild(VQ::Xml::NewElement()));
  EXPECT_TRUE(root->RemoveChild(d));
  EXPECT_FALSE(root->RemoveChild(d));
  EXPECT_FALSE(root->RemoveChild(5u));
  // Removing d moved e from index 2 to index 1.
  EXPECT_TRUE(root->RemoveChild(1u));  // e
  EXPECT_EQ(root->GetChildCount(), 1u);

  XmlNodePtr a = root->GetChild(0u);
  // Must be checked before the next removal. The earlier ones changed the root's list only, and
  // that does not mark its children.
  EXPECT_FALSE(Modified(a));
  EXPECT_TRUE(root->RemoveChild(L"a/b"));
  EXPECT_TRUE(Modified(a)) << "the holder is marked";
  EXPECT_EQ(a->GetChildCount(), 1u);
  EXPECT_EQ(a->GetChild(0u)->GetName(), "c");
  EXPECT_FALSE(root->RemoveChild(L"a/b"));
  EXPECT_FALSE(VQ::Xml::NewElement()->RemoveChild(VQ::Xml::NewElement()));
}

TEST(XmlNodeOps, RemoveAllChildrenAndTheUnusedSlot) {
  XmlNodePtr root = ParseTree(L"<r><a/><b/></r>");
  // Parsing leaves the tree unmarked, so the mark seen below comes from the removal.
  EXPECT_FALSE(Modified(root));
  EXPECT_TRUE(root->RemoveAllChildren());
  EXPECT_EQ(root->GetChildCount(), 0u);
  EXPECT_TRUE(Modified(root));
  EXPECT_FALSE(root->Reserved());
}

TEST(XmlNodeOps, SettersMarkOnlyOnChange) {
  XmlNodePtr root = ParseTree(L"<r><a k=\"v\">t</a></r>");
  XmlNodePtr a = root->GetChild(0u);
  XmlNodePtr k = a->GetChild(0u);
  // A setter given the current value still returns true, so its result does not tell whether
  // anything changed; only the mark does. These calls must precede the real change, after which
  // the root reports modified although k sits two levels down.
  EXPECT_TRUE(a->SetValue(L"t"));
  EXPECT_TRUE(a->SetName(L"a"));
  EXPECT_TRUE(k->SetValue(L"v"));
  EXPECT_FALSE(Modified(root));
  EXPECT_TRUE(k->SetValue(L"w"));
  EXPECT_TRUE(Modified(root)) << "a changed attribute marks the tree";
}

}  // namespace
