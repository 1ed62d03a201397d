// Conversion between node trees and TinyXML documents, and the file and text forms.
//
// TinyXML parses, prints and frees elements recursively, one stack frame or more per level,
// so nothing deeper than kMaxXmlDepth reaches it: text is measured before it is parsed and
// trees before they are written. It also reads past the end of text that is not well-formed
// UTF-8, so such text is refused before it is parsed.
#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "xml/xmlinternal.h"

namespace VQ::Xml {
namespace {

std::string ToUtf8(const wxString& s) {
  const wxScopedCharBuffer buf = s.utf8_str();
  return std::string(buf.data(), buf.length());
}

wxString FromUtf8(const char* s) { return s ? wxString::FromUTF8(s) : wxString(); }

// True when every node of the tree has an XML name and no element lies deeper than the bound.
bool Writable(XmlNode& root) {
  std::vector<std::pair<XmlNode*, int>> pending{{&root, 1}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (!IsXmlName(node->GetName())) return false;
    if (!node->IsElement()) continue;
    const unsigned count = node->GetChildCount();
    for (unsigned i = 0; i < count; ++i) {
      XmlNodePtr child = node->GetChild(i);
      if (!child) continue;
      if (child->IsElement() && depth + 1 > kMaxXmlDepth) return false;
      // Handles keep the children alive only while the parent does; the walk holds the root.
      pending.emplace_back(child.get(), child->IsElement() ? depth + 1 : depth);
    }
  }
  return true;
}

// An element for the node, named after it, with its text first.
std::unique_ptr<TiXmlElement> NodeToElement(XmlNode& node) {
  const wxString name = node.GetName();
  auto element = std::make_unique<TiXmlElement>(ToUtf8(name).c_str());
  const wxString value = node.GetValue();
  if (!value.empty()) element->LinkEndChild(new TiXmlText(ToUtf8(value).c_str()));
  Internal::SetModified(node, false);
  return element;
}

bool ChildrenToElement(XmlNode& node, TiXmlElement& element) {
  if (!node.IsElement()) return false;
  const unsigned count = node.GetChildCount();
  for (unsigned i = 0; i < count; ++i) {
    XmlNodePtr child = node.GetChild(i);
    if (!child) continue;
    if (child->IsElement()) {
      std::unique_ptr<TiXmlElement> sub = NodeToElement(*child);
      ChildrenToElement(*child, *sub);
      element.LinkEndChild(sub.release());
    } else {
      element.SetAttribute(ToUtf8(child->GetName()).c_str(), ToUtf8(child->GetValue()).c_str());
      Internal::SetModified(*child, false);
    }
  }
  return true;
}

bool BuildDocument(XmlNode& root, TiXmlDocument& doc) {
  if (!root.IsElement() || !Writable(root)) return false;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  std::unique_ptr<TiXmlElement> element = NodeToElement(root);
  if (!ChildrenToElement(root, *element)) return false;
  doc.LinkEndChild(element.release());
  return true;
}

// Fills `node` from the element; false for a name that is not an XML name or nesting deeper
// than the bound. `hadText` tells whether the element held text.
bool ElementToNode(const TiXmlElement& element, XmlNode& node, int depth, bool& hadText) {
  if (depth > kMaxXmlDepth) return false;
  if (!node.SetName(FromUtf8(element.Value()))) return false;
  for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
    XmlNodePtr attr = NewAttribute();
    if (!attr->SetName(FromUtf8(a->Name()))) return false;
    attr->SetValue(FromUtf8(a->Value()));
    Internal::SetModified(*attr, false);
    Internal::AppendNew(node, attr);
  }
  hadText = false;
  for (const TiXmlNode* c = element.FirstChild(); c; c = c->NextSibling()) {
    if (const TiXmlElement* e = c->ToElement()) {
      XmlNodePtr child = NewElement();
      bool childText = false;
      if (!ElementToNode(*e, *child, depth + 1, childText)) return false;
      Internal::AppendNew(node, child);
    } else if (const TiXmlText* t = c->ToText()) {
      node.SetValue(FromUtf8(t->Value()));
      hadText = true;
    }
  }
  Internal::SetModified(node, false);
  return true;
}

// The document's first element goes into a fresh node first, so that a document refused half
// way leaves `node` as it was.
bool DocumentIntoNode(const TiXmlDocument& doc, XmlNode& node) {
  if (!node.IsElement()) return false;
  const TiXmlElement* root = doc.FirstChildElement();
  if (!root) return false;
  XmlNodePtr read = NewElement();
  bool hadText = false;
  if (!ElementToNode(*root, *read, 1, hadText)) return false;
  node.SetName(read->GetName());
  if (hadText) node.SetValue(read->GetValue());
  for (unsigned i = 0; i < read->GetChildCount(); ++i) Internal::AppendNew(node, read->GetChild(i));
  Internal::SetModified(node, false);
  return true;
}

bool NameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

// How deep the elements of the text nest, at least as deep as TinyXML would build them: an
// element opens at '<' and a name character and closes at "</" or a "/>" ending its tag;
// comments, CDATA sections, declarations and processing instructions are skipped as TinyXML
// skips them, quoted attribute values too. Counting stops past `limit`.
int NestingDepth(const char* p, const char* end, int limit) {
  auto skipPast = [&](const char* from, const char* token) {
    const std::size_t n = std::strlen(token);
    for (const char* q = from; q + n <= end; ++q) {
      if (std::memcmp(q, token, n) == 0) return q + n;
    }
    return end;
  };
  auto startsWith = [&](const char* q, const char* token) {
    const std::size_t n = std::strlen(token);
    return static_cast<std::size_t>(end - q) >= n && std::memcmp(q, token, n) == 0;
  };
  int depth = 0, deepest = 0;
  while (p < end) {
    if (*p != '<') {
      ++p;
      continue;
    }
    if (startsWith(p, "<!--")) {
      p = skipPast(p + 4, "-->");
    } else if (startsWith(p, "<![CDATA[")) {
      p = skipPast(p + 9, "]]>");
    } else if (startsWith(p, "</")) {
      if (depth > 0) --depth;
      p = skipPast(p + 2, ">");
    } else if (p + 1 < end && NameStart(static_cast<unsigned char>(p[1]))) {
      if (++depth > deepest) deepest = depth;
      if (deepest > limit) return deepest;
      const char* q = p + 1;
      char quote = 0;
      for (; q < end; ++q) {
        if (quote) {
          if (*q == quote) quote = 0;
        } else if (*q == '"' || *q == '\'') {
          quote = *q;
        } else if (*q == '>') {
          break;
        }
      }
      if (q < end && q > p + 1 && q[-1] == '/' && !quote) --depth;
      p = q < end ? q + 1 : end;
    } else {
      p = skipPast(p + 1, ">");
    }
  }
  return deepest;
}

// True for well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
// TinyXML steps over a multi-byte character by its lead byte alone, so a sequence cut short
// by the end of the text would carry it past the text's end.
bool WellFormedUtf8(const unsigned char* p, const unsigned char* end) {
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (end - p <= n) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (int k = 2; k <= n; ++k) {
      if (p[k] < 0x80 || p[k] > 0xBF) return false;
    }
    p += n + 1;
  }
  return true;
}

bool ParseBounded(TiXmlDocument& doc, const std::string& utf8) {
  const char* text = utf8.c_str();
  // TinyXML reads up to the first NUL; so do the checks.
  const char* end = text + std::strlen(text);
  if (!WellFormedUtf8(reinterpret_cast<const unsigned char*>(text),
                      reinterpret_cast<const unsigned char*>(end)))
    return false;
  if (NestingDepth(text, end, kMaxXmlDepth) > kMaxXmlDepth) return false;
  doc.Parse(text, nullptr, TIXML_ENCODING_UTF8);
  return !doc.Error();
}

// The file's text as TinyXML's own file loader prepares it: line ends made '\n'.
bool ReadXmlFile(const std::string& path, std::string& text) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string raw;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) raw.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) return false;
  text.clear();
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      text.push_back('\n');
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else {
      text.push_back(raw[i]);
    }
  }
  return true;
}

}  // namespace

namespace Internal {

bool SaveToFile(XmlNode& node, const wxString& path) {
  if (path.empty()) return false;
  const std::string narrow = ToUtf8(path);
  bool ok = false;
  if (!narrow.empty()) {
    TiXmlDocument doc;
    if (BuildDocument(node, doc)) {
      if (FILE* fp = std::fopen(narrow.c_str(), "w")) {
        ok = doc.SaveFile(fp);
        ok = (std::fclose(fp) == 0) && ok;
      }
    }
  }
  // The flags were cleared while building; the file does not hold the tree.
  if (!ok) SetModified(node, true);
  return ok;
}

std::string ToUtf8String(XmlNode& node) {
  TiXmlDocument doc;
  if (!BuildDocument(node, doc)) return {};
  std::ostringstream out;
  out << doc;
  return out.str();
}

bool LoadFromFile(XmlNode& node, const wxString& path) {
  TiXmlDocument doc;
  if (!LoadDocument(doc, path)) return false;
  return DocumentIntoNode(doc, node);
}

bool ParseString(XmlNode& node, const wxString& text) {
  TiXmlDocument doc;
  if (!ParseBounded(doc, ToUtf8(text))) return false;
  return DocumentIntoNode(doc, node);
}

}  // namespace Internal

bool SaveToFile(const XmlNodePtr& node, const wxString& path) {
  return node && Internal::SaveToFile(*node, path);
}

std::string ToUtf8String(const XmlNodePtr& node) {
  return node ? Internal::ToUtf8String(*node) : std::string();
}

bool LoadFromFile(const XmlNodePtr& node, const wxString& path) {
  return node && Internal::LoadFromFile(*node, path);
}

bool ParseString(const XmlNodePtr& node, const wxString& text) {
  return node && Internal::ParseString(*node, text);
}

bool DocumentToNode(const TiXmlDocument& doc, const XmlNodePtr& node) {
  return node && DocumentIntoNode(doc, *node);
}

bool LoadDocument(TiXmlDocument& doc, const wxString& path) {
  const std::string narrow = ToUtf8(path);
  std::string text;
  if (narrow.empty() || !ReadXmlFile(narrow, text)) return false;
  return ParseBounded(doc, text);
}

bool ParseDocument(TiXmlDocument& doc, const std::string& utf8) { return ParseBounded(doc, utf8); }

}  // namespace VQ::Xml
