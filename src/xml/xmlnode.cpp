/*
 * Implements the in-memory XML tree and the free functions that read and write typed values in it
 * by paths such as "a/b/c". Lookups by path go through Internal::FindSlot, which names a holder
 * and an index, and the caller then takes a handle or removes the child there. Each change sets a
 * flag on the changed node alone; IsModified gathers the flags of a subtree, and Save relies on it
 * to skip needless writes. Walks over whole subtrees use an explicit list instead of recursion, so
 * depth can't exhaust the stack. Numbers are converted independently of the process locale.
 */
#include <locale.h>

#include <charconv>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "xml/xmlinternal.h"
#include "xml/xmlnodebase.h"

namespace VQ::Xml {

namespace Internal {

// Gives the functions of this namespace direct access to the fields of an XmlNodeBase. For another
// implementation of XmlNode the answer is null, and the callers fall back on the virtual
// interface.
struct Access {
  static std::vector<XmlNodePtr>* Children(XmlNode& node) {
    auto* base = dynamic_cast<XmlNodeBase*>(&node);
    return base ? &base->children_ : nullptr;
  }
  static const wxString* Name(const XmlNode& node) {
    auto* base = dynamic_cast<const XmlNodeBase*>(&node);
    return base ? &base->name_ : nullptr;
  }
};

void SetModified(XmlNode& node, bool modified) {
  if (auto* base = dynamic_cast<XmlNodeBase*>(&node)) base->SetModified(modified);
}

bool AppendNew(XmlNode& parent, const XmlNodePtr& child) {
  if (!child || !parent.IsElement()) return false;
  std::vector<XmlNodePtr>* children = Access::Children(parent);
  // Another implementation keeps its children its own way, so it gets the ordinary, checked
  // AppendChild.
  if (!children) return parent.AppendChild(child);
  children->push_back(child);
  SetModified(parent, true);
  return true;
}

// Takes one step of the path per round and descends into the first child with that name, whether
// element or attribute. There is no going back: if the first "a" has no "b", "a/b" fails even when
// a second "a" has one. A single trailing '/' changes nothing, because the rest is then empty and
// the search ends at the match. `slot` is written only on success.
bool FindSlot(XmlNode& node, const wxString& path, Slot& slot) {
  XmlNode* current = &node;
  wxString rest = path;
  for (;;) {
    const size_t cut = rest.find('/');
    const wxString head = cut == wxString::npos ? rest : rest.substr(0, cut);
    rest = cut == wxString::npos ? wxString() : rest.substr(cut + 1);
    XmlNode* match = nullptr;
    unsigned index = 0;
    if (std::vector<XmlNodePtr>* children = Access::Children(*current)) {
      for (; index < children->size(); ++index) {
        // No test for an empty handle is needed, since AppendChild, InsertChild and AppendNew all
        // refuse one.
        XmlNode& child = *(*children)[index];
        const wxString* name = Access::Name(child);
        // Comparing through the pointer avoids copying a string for each child.
        if (name ? *name == head : child.GetName() == head) {
          match = &child;
          break;
        }
      }
    } else {
      for (; index < current->GetChildCount(); ++index) {
        XmlNodePtr child = current->GetChild(index);
        if (child && child->GetName() == head) {
          // Only a plain pointer outlives this round, so the parent has to keep the child alive
          // during the walk.
          match = child.get();
          break;
        }
      }
    }
    if (!match) return false;
    if (rest.empty()) {
      slot.holder = current;
      slot.index = index;
      return true;
    }
    current = match;
  }
}

}  // namespace Internal

// ---- XmlNodeBase ----

XmlNodeBase::XmlNodeBase(int kind) : kind_(kind) {}

// A deep tree is taken apart level by level here, so that freeing it never recurses: a child
// that this node alone holds gives up its own children first.
XmlNodeBase::~XmlNodeBase() {
  // Taking the children out first leaves this node empty while they are released one by one.
  std::vector<XmlNodePtr> pending;
  pending.swap(children_);
  while (!pending.empty()) {
    XmlNodePtr n = std::move(pending.back());
    pending.pop_back();
    // A child that someone else still holds must keep its subtree, so it is merely let go. For a
    // chain a, b, c, destroying a pops b, moves c to the list and frees b with no children left; c
    // follows in the next round.
    if (auto* base = dynamic_cast<XmlNodeBase*>(n.get()); base && base->HeldOnce()) {
      for (XmlNodePtr& c : base->children_) pending.push_back(std::move(c));
      base->children_.clear();
    }
  }
}

unsigned XmlNodeBase::GetChildCount() const { return static_cast<unsigned>(children_.size()); }

// The kind itself is the answer, so kAttribute has to be zero and kElement non-zero.
int XmlNodeBase::IsElement() const { return kind_; }

// An attribute or an index past the end gives an empty handle.
XmlNodePtr XmlNodeBase::GetChild(unsigned index) {
  if (!IsElement() || index >= children_.size()) return {};
  return children_[index];
}

XmlNodePtr XmlNodeBase::GetChild(const wxString& path) {
  XmlNodePtr found;
  if (!IsElement()) return found;
  Internal::Slot slot;
  if (Internal::FindSlot(*this, path, slot)) found = slot.holder->GetChild(slot.index);
  return found;
}

// Compares handles, not names or content, and looks at direct children only.
bool XmlNodeBase::RemoveChild(const XmlNodePtr& node) {
  if (!IsElement() || children_.empty()) return false;
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (*it == node) {
      children_.erase(it);
      modified_ = true;
      return true;
    }
  }
  return false;
}

bool XmlNodeBase::RemoveChild(unsigned index) {
  if (!IsElement() || index >= children_.size()) return false;
  children_.erase(children_.begin() + index);
  modified_ = true;
  return true;
}

// The flag is set on the node that held the child, which may lie deeper than this one; IsModified
// on this node still finds it.
bool XmlNodeBase::RemoveChild(const wxString& path) {
  if (!IsElement()) return false;
  Internal::Slot slot;
  if (!Internal::FindSlot(*this, path, slot)) return false;
  return slot.holder->RemoveChild(slot.index);
}

// True when this node is `node` itself or lies anywhere below it. If a holds b, appending a to b
// walks down from a, meets b and is refused. Without this test a loop could form, on which walks
// such as IsModified might never end and whose nodes would keep each other alive. The cost grows
// with the size of the subtree being added.
bool XmlNodeBase::WouldCycle(const XmlNode* node) const {
  if (node == this) return true;
  std::vector<const XmlNode*> pending{node};
  while (!pending.empty()) {
    const XmlNode* n = pending.back();
    pending.pop_back();
    if (const auto* base = dynamic_cast<const XmlNodeBase*>(n)) {
      for (const XmlNodePtr& c : base->children_) {
        if (c.get() == this) return true;
        pending.push_back(c.get());
      }
    } else {
      // GetChild is not const, so the cast is needed even though the walk changes nothing.
      auto* other = const_cast<XmlNode*>(n);
      for (unsigned i = 0; i < other->GetChildCount(); ++i) {
        XmlNodePtr c = other->GetChild(i);
        if (c.get() == this) return true;
        if (c) pending.push_back(c.get());
      }
    }
  }
  return false;
}

// Refuses a node that is already a direct child, but not one that also hangs under some other
// parent. A refusal leaves the tree and the flag as they were.
bool XmlNodeBase::AppendChild(const XmlNodePtr& node) {
  if (!IsElement() || !node) return false;
  for (const XmlNodePtr& c : children_) {
    if (c == node) return false;
  }
  if (WouldCycle(node.get())) return false;
  children_.push_back(node);
  modified_ = true;
  return true;
}

// An index equal to the number of children appends; a larger one is refused.
bool XmlNodeBase::InsertChild(unsigned index, const XmlNodePtr& node) {
  if (!IsElement() || !node || index > children_.size()) return false;
  if (WouldCycle(node.get())) return false;
  children_.insert(children_.begin() + index, node);
  modified_ = true;
  return true;
}

wxString XmlNodeBase::GetName() const { return name_; }

// Setting the same name again succeeds without marking the node. A new node has an empty name
// until this is called, and a tree holding such a node is refused when it is written.
bool XmlNodeBase::SetName(const wxString& name) {
  if (!IsXmlName(name)) return false;
  if (name != name_) {
    name_ = name;
    modified_ = true;
  }
  return true;
}

wxString XmlNodeBase::GetValue() const { return value_; }

bool XmlNodeBase::SetValue(const wxString& value) {
  if (value != value_) {
    value_ = value;
    modified_ = true;
  }
  return true;
}

// Attributes have no file path: they report an empty one and refuse a new one.
wxString XmlNodeBase::GetFilePath() const { return IsElement() ? filePath_ : wxString(); }

bool XmlNodeBase::SetFilePath(const wxString& path) {
  if (!IsElement()) return false;
  if (path != filePath_) {
    filePath_ = path;
    // A new path counts as a change, so that the next Save writes the new file instead of
    // returning early.
    modified_ = true;
  }
  return true;
}

// An unmodified tree reports success without touching the disk. If writing fails,
// Internal::SaveToFile marks this node again, so a later Save retries.
bool XmlNodeBase::Save() {
  if (filePath_.empty()) return false;
  if (!IsModified()) return true;
  return Internal::SaveToFile(*this, filePath_);
}

std::string XmlNodeBase::ToString() { return Internal::ToUtf8String(*this); }

// Children already held stay, and those read are added after them; Parse does the same. A document
// that is refused leaves this node unchanged.
bool XmlNodeBase::Load() { return Internal::LoadFromFile(*this, filePath_); }

bool XmlNodeBase::Parse(const wxString& text) { return Internal::ParseString(*this, text); }

bool XmlNodeBase::Reserved() { return false; }

// Dropping the handles is enough, as a child held nowhere else takes its own subtree apart in the
// destructor. The flag is set even when there were no children.
bool XmlNodeBase::RemoveAllChildren() {
  children_.clear();
  modified_ = true;
  return true;
}

// Stops at the first flag found in the subtree. Children of another implementation are not asked,
// so their changes don't count here.
bool XmlNodeBase::IsModified() const {
  std::vector<const XmlNodeBase*> pending{this};
  while (!pending.empty()) {
    const XmlNodeBase* n = pending.back();
    pending.pop_back();
    if (n->modified_) return true;
    if (!n->IsElement()) continue;
    for (const XmlNodePtr& c : n->children_) {
      if (const auto* base = dynamic_cast<const XmlNodeBase*>(c.get())) pending.push_back(base);
    }
  }
  return false;
}

void XmlNodeBase::SetModified(bool modified) { modified_ = modified; }

// ---- free functions ----

XmlNodePtr NewElement() { return XmlNodePtr(new XmlNodeBase(XmlNodeBase::kElement)); }

XmlNodePtr NewAttribute() { return XmlNodePtr(new XmlNodeBase(XmlNodeBase::kAttribute)); }

// `found` is left alone when the path leads nowhere.
bool FindNode(const XmlNodePtr& node, const wxString& path, XmlNodePtr& found) {
  if (!node) return false;
  Internal::Slot slot;
  if (!Internal::FindSlot(*node, path, slot)) return false;
  found = slot.holder->GetChild(slot.index);
  return static_cast<bool>(found);
}

// The first child of that name decides: if an attribute with the same name stands before the
// element, the result is empty.
XmlNodePtr ChildElement(const XmlNodePtr& node, const wxString& path) {
  XmlNodePtr found;
  if (!FindNode(node, path, found) || !found->IsElement()) return XmlNodePtr();
  return found;
}

std::vector<XmlNodePtr> ChildElements(const XmlNodePtr& node) {
  std::vector<XmlNodePtr> items;
  if (!node) return items;
  for (unsigned i = 0; i < node->GetChildCount(); ++i) {
    XmlNodePtr c = node->GetChild(i);
    if (c && c->IsElement()) items.push_back(c);
  }
  return items;
}

namespace {

// The first child of `node` named `name` (elements and attributes alike), as FindNode steps.
XmlNodePtr FirstNamed(const XmlNodePtr& node, const wxString& name) {
  XmlNodePtr found;
  Internal::Slot slot;
  if (Internal::FindSlot(*node, name, slot)) found = slot.holder->GetChild(slot.index);
  return found;
}

// Finds or makes every step but the last, and adds the last one anew each time: adding "a/b" twice
// gives one "a" with two "b". The new node is returned so that the caller can go on building below
// it.
XmlNodePtr AddNode(int kind, const wxString& path, const wxString& value,
                   const XmlNodePtr& node) {
  if (!node) return {};
  // Every step must be a name the tree can hold before anything is added.
  std::vector<wxString> steps;
  size_t start = 0;
  for (;;) {
    const size_t cut = path.find('/', start);
    steps.push_back(path.substr(start, cut == wxString::npos ? wxString::npos : cut - start));
    // This also turns away empty steps, so an empty path, "/b", "a//b" and "a/" add nothing.
    if (!IsXmlName(steps.back())) return {};
    if (cut == wxString::npos) break;
    start = cut + 1;
  }
  // Missing parents are made as empty elements; an existing one is found, never duplicated.
  XmlNodePtr parent = node;
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    XmlNodePtr next = FirstNamed(parent, steps[i]);
    if (!next) {
      next.reset(new XmlNodeBase(XmlNodeBase::kElement));
      next->SetName(steps[i]);
      if (!Internal::AppendNew(*parent, next)) return {};
    }
    parent = next;
  }
  XmlNodePtr made(new XmlNodeBase(kind));
  // The name passed the check above, so it can't be refused here.
  made->SetName(steps.back());
  made->SetValue(value);
  Internal::AppendNew(*parent, made);
  return made;
}

// Numbers are read in the "C" numeric convention without touching the process locale,
// which other threads may be using.
locale_t CLocale() {
  // Made once, on first use, and kept for the life of the process; initialising a local static is
  // thread-safe. It is null if newlocale fails, and both parsers have a fallback for that.
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Tells a missing node from an empty one: only a missing node makes the getters use their default.
// An element that is present but empty reads as 0 in GetInt, whatever the default.
bool FindValue(const wxString& path, const XmlNodePtr& node, wxString& value) {
  if (!node || !node->IsElement()) return false;
  XmlNodePtr found;
  if (!FindNode(node, path, found)) return false;
  value = found->GetValue();
  return true;
}

// Reads the leading number and ignores what follows: "12abc" gives 12 and "abc" gives 0. Reading
// into a wider type first lets values out of range be clamped: "3000000000" gives INT_MAX.
int ParseInt(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  const locale_t loc = CLocale();
  const long long v =
      loc ? strtoll_l(utf8.data(), nullptr, 10, loc) : std::strtoll(utf8.data(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// The decimal sign is '.' under every process locale, so "1.5" reads as 1.5, while "1,5" stops at
// the comma and gives 1.
double ParseDouble(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  if (const locale_t loc = CLocale()) return strtod_l(utf8.data(), nullptr, loc);
  // Without a "C" locale object: the same reading for ordinary decimal text.
  const char* p = utf8.data();
  const char* end = p + utf8.length();
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  // from_chars accepts neither leading white space nor a plus sign, which strtod does, so both are
  // stepped over first.
  if (p < end && *p == '+') ++p;
  // Stays 0.0 when from_chars finds no number.
  double v = 0.0;
  std::from_chars(p, end, v);
  return v;
}

}  // namespace

// Accepts "a1" and "a:b" but not "1a" or ":a". Neither '/' nor a space gets through, which is why
// AddNode and FindSlot can split paths at '/'.
bool IsXmlName(const wxString& name) {
  if (name.empty()) return false;
  // Beyond ASCII, the name characters of XML 1.0; within it, what TinyXML reads back (which
  // leaves out a leading ':').
  auto start = [](wxUniChar::value_type c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
  };
  auto later = [&](wxUniChar::value_type c) {
    if (c < 0x80)
      return start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
    return start(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
  };
  bool first = true;
  for (wxString::const_iterator it = name.begin(); it != name.end(); ++it) {
    const wxUniChar::value_type c = (*it).GetValue();
    if (!(first ? start(c) : later(c))) return false;
    first = false;
  }
  return true;
}

wxString IntToText(int value) { return wxString::FromAscii(std::to_string(value).c_str()); }

// to_chars writes the shortest text that reads back as the same value, with '.' in every locale:
// 0.1 becomes "0.1". That text always fits in 64 characters, and as no terminating NUL is written,
// the length is passed along.
wxString DoubleToText(double value) {
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof(buf), value);
  return wxString::FromAscii(buf, static_cast<size_t>(r.ptr - buf));
}

wxString BoolToText(bool value) { return value ? wxString("true") : wxString("false"); }

XmlNodePtr AddElement(const wxString& path, const wxString& value, const XmlNodePtr& node) {
  return AddNode(XmlNodeBase::kElement, path, value, node);
}
// The overloads for character pointers are needed: without them a literal would pick the bool
// overload, because pointer to bool is a built-in conversion and wins over wxString's constructor.
// A null pointer gives an empty value.
XmlNodePtr AddElement(const wxString& path, const wchar_t* value, const XmlNodePtr& node) {
  return AddNode(XmlNodeBase::kElement, path, value ? wxString(value) : wxString(), node);
}
// The bytes are taken as UTF-8, not as text in the locale's encoding.
XmlNodePtr AddElement(const wxString& path, const char* value, const XmlNodePtr& node) {
  return AddNode(XmlNodeBase::kElement, path, value ? wxString::FromUTF8(value) : wxString(),
                 node);
}
XmlNodePtr AddElement(const wxString& path, int value, const XmlNodePtr& node) {
  return AddNode(XmlNodeBase::kElement, path, IntToText(value), node);
}
XmlNodePtr AddElement(const wxString& path, double value, const XmlNodePtr& node) {
  return AddNode(XmlNodeBase::kElement, path, DoubleToText(value), node);
}
XmlNodePtr AddElement(const wxString& path, bool value, const XmlNodePtr& node) {
  return AddNode(XmlNodeBase::kElement, path, BoolToText(value), node);
}

// The last step names the attribute and the steps before it name elements: "a/b" puts attribute b
// on element a, which is made if missing.
XmlNodePtr AddAttribute(const wxString& path, const wxString& value, const XmlNodePtr& node) {
  return AddNode(XmlNodeBase::kAttribute, path, value, node);
}
XmlNodePtr AddAttribute(const wxString& path, const wchar_t* value, const XmlNodePtr& node) {
  return AddNode(XmlNodeBase::kAttribute, path, value ? wxString(value) : wxString(), node);
}
XmlNodePtr AddAttribute(const wxString& path, const char* value, const XmlNodePtr& node) {
  return AddNode(XmlNodeBase::kAttribute, path, value ? wxString::FromUTF8(value) : wxString(),
                 node);
}
XmlNodePtr AddAttribute(const wxString& path, int value, const XmlNodePtr& node) {
  return AddNode(XmlNodeBase::kAttribute, path, IntToText(value), node);
}
XmlNodePtr AddAttribute(const wxString& path, double value, const XmlNodePtr& node) {
  return AddNode(XmlNodeBase::kAttribute, path, DoubleToText(value), node);
}
XmlNodePtr AddAttribute(const wxString& path, bool value, const XmlNodePtr& node) {
  return AddNode(XmlNodeBase::kAttribute, path, BoolToText(value), node);
}

wxString GetString(const wxString& path, const XmlNodePtr& node) {
  return GetString(path, wxString(), node);
}
wxString GetString(const wxString& path, const wxString& def, const XmlNodePtr& node) {
  wxString value;
  return FindValue(path, node, value) ? value : def;
}

int GetInt(const wxString& path, const XmlNodePtr& node) { return GetInt(path, 0, node); }
int GetInt(const wxString& path, int def, const XmlNodePtr& node) {
  wxString value;
  return FindValue(path, node, value) ? ParseInt(value) : def;
}

double GetDouble(const wxString& path, const XmlNodePtr& node) {
  return GetDouble(path, 0.0, node);
}
double GetDouble(const wxString& path, double def, const XmlNodePtr& node) {
  wxString value;
  return FindValue(path, node, value) ? ParseDouble(value) : def;
}

bool GetBool(const wxString& path, const XmlNodePtr& node) { return GetBool(path, false, node); }
// Only the exact text "true", as BoolToText writes it, is true. Other text that is present, such
// as "True" or "1", reads as false and does not bring in the default.
bool GetBool(const wxString& path, bool def, const XmlNodePtr& node) {
  wxString value;
  return FindValue(path, node, value) ? value == wxS("true") : def;
}

}  // namespace VQ::Xml
