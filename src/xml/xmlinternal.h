#pragma once
// Conversions shared by the node operations and the free functions; they work on a node
// reference so that a node never needs a handle to itself.
#include <string>

#include "xml/xmlnode.h"

namespace VQ::Xml::Internal {

bool SaveToFile(XmlNode& node, const wxString& path);
std::string ToUtf8String(XmlNode& node);
bool LoadFromFile(XmlNode& node, const wxString& path);
bool ParseString(XmlNode& node, const wxString& text);

// Marks or unmarks one node (not its children); no-op for other implementations.
void SetModified(XmlNode& node, bool modified);

// Appends a node made a moment ago, which can neither be a child already nor hold `parent`,
// so the checks of AppendChild (linear in the number of children) are skipped. Refuses an
// attribute parent like AppendChild.
bool AppendNew(XmlNode& parent, const XmlNodePtr& child);

// Where a path leads: the node holding the match and the match's index there.
struct Slot {
  XmlNode* holder = nullptr;
  unsigned index = 0;
};
bool FindSlot(XmlNode& node, const wxString& path, Slot& slot);

}  // namespace VQ::Xml::Internal
