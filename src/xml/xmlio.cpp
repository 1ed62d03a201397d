// Conversion between node trees and TinyXML documents, and the file and text forms.
#include <tinyxml.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "xml/xmlinternal.h"

namespace VQ::Xml {
namespace {

std::string ToUtf8(const wxString& s) {
  const wxScopedCharBuffer buf = s.utf8_str();
  return std::string(buf.data(), buf.length());
}

wxString FromUtf8(const char* s) { return s ? wxString::FromUTF8(s) : wxString(); }

// An element for the node, named after it, with its text first. Null for an empty name.
std::unique_ptr<TiXmlElement> NodeToElement(XmlNode& node) {
  const wxString name = node.GetName();
  if (name.empty()) return nullptr;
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
      if (!sub) continue;
      ChildrenToElement(*child, *sub);
      element.LinkEndChild(sub.release());
    } else {
      const wxString name = child->GetName();
      if (name.empty()) continue;
      element.SetAttribute(ToUtf8(name).c_str(), ToUtf8(child->GetValue()).c_str());
      Internal::SetModified(*child, false);
    }
  }
  return true;
}

bool BuildDocument(XmlNode& root, TiXmlDocument& doc) {
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  std::unique_ptr<TiXmlElement> element = NodeToElement(root);
  if (!element || !ChildrenToElement(root, *element)) return false;
  doc.LinkEndChild(element.release());
  return true;
}

void ElementToNode(const TiXmlElement& element, XmlNode& node) {
  node.SetName(FromUtf8(element.Value()));
  for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
    XmlNodePtr attr = NewAttribute();
    attr->SetName(FromUtf8(a->Name()));
    attr->SetValue(FromUtf8(a->Value()));
    Internal::SetModified(*attr, false);
    Internal::AppendNew(node, attr);
  }
  for (const TiXmlNode* c = element.FirstChild(); c; c = c->NextSibling()) {
    if (const TiXmlElement* e = c->ToElement()) {
      XmlNodePtr child = NewElement();
      ElementToNode(*e, *child);
      Internal::AppendNew(node, child);
    } else if (const TiXmlText* t = c->ToText()) {
      node.SetValue(FromUtf8(t->Value()));
    }
  }
  Internal::SetModified(node, false);
}

bool DocumentIntoNode(const TiXmlDocument& doc, XmlNode& node) {
  if (!node.IsElement()) return false;
  const TiXmlElement* root = doc.FirstChildElement();
  if (!root) return false;
  ElementToNode(*root, node);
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
  const std::string narrow = ToUtf8(path);
  if (narrow.empty()) return false;
  TiXmlDocument doc;
  if (!doc.LoadFile(narrow.c_str(), TIXML_ENCODING_UTF8)) return false;
  return DocumentIntoNode(doc, node);
}

bool ParseString(XmlNode& node, const wxString& text) {
  const std::string utf8 = ToUtf8(text);
  TiXmlDocument doc;
  doc.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (doc.Error()) return false;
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

}  // namespace VQ::Xml
