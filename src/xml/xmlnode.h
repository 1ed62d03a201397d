#pragma once
// XML trees of reference-counted nodes addressed by '/'-separated paths. Elements and
// attributes are both nodes; an attribute is a child of kind attribute. Text in memory is
// wide (wxString), UTF-8 on disk. Nothing here throws or logs: failure is a false result,
// a null handle or the caller's default.
//
// Names are XML names that read back: a letter, '_' or a non-ASCII name character first,
// then letters, digits, '_', '-', '.', ':' or non-ASCII name characters (IsXmlName). A node
// never takes another name: SetName and the Add functions refuse one, and a tree that holds an
// unnamed node cannot be written. Trees nest at most kMaxXmlDepth elements deep; reading and
// writing refuse deeper ones, so no document can exhaust the stack.
//
// Threads: a tree and every handle into it are used by one thread at a time. Different
// trees may be used on different threads.
#include <wx/string.h>

#include <string>
#include <utility>
#include <vector>

#include "util/object.h"

class TiXmlDocument;

namespace VQ::Xml {

// Elements nested deeper than this are refused when read or written.
inline constexpr int kMaxXmlDepth = 256;

// True when `name` is an element or attribute name the layer writes and reads back.
bool IsXmlName(const wxString& name);

class XmlNode;
using XmlNodePtr = VQ::Util::ObjectPtr<XmlNode>;

class XmlNode : public virtual VQ::Util::Object {
 public:
  virtual unsigned GetChildCount() const = 0;
  // Non-zero for an element, 0 for an attribute.
  virtual int IsElement() const = 0;
  virtual XmlNodePtr GetChild(unsigned index) = 0;
  virtual XmlNodePtr GetChild(const wxString& path) = 0;
  virtual bool RemoveChild(const XmlNodePtr& node) = 0;
  virtual bool RemoveChild(unsigned index) = 0;
  virtual bool RemoveChild(const wxString& path) = 0;
  // Refuses a node that is already a child, and the node itself or any node holding it
  // (a reference cycle would never be freed and would recurse for ever when written).
  virtual bool AppendChild(const XmlNodePtr& node) = 0;
  // Index 0 is the first place, GetChildCount() the end. Refuses cycles like AppendChild,
  // but allows a node that is already a child.
  virtual bool InsertChild(unsigned index, const XmlNodePtr& node) = 0;
  virtual wxString GetName() const = 0;
  // False, and the name unchanged, when `name` is not an XML name.
  virtual bool SetName(const wxString& name) = 0;
  virtual wxString GetValue() const = 0;
  virtual bool SetValue(const wxString& value) = 0;
  // The file of an element's tree; empty for an attribute.
  virtual wxString GetFilePath() const = 0;
  virtual bool SetFilePath(const wxString& path) = 0;
  // Writes the tree to its file when anything changed since the last read or write.
  virtual bool Save() = 0;
  // The tree as UTF-8 XML text ("" when it cannot be written).
  virtual std::string ToString() = 0;
  // Reads the tree's file into this node (its content is added after existing children).
  virtual bool Load() = 0;
  // Parses XML text into this node (its content is added after existing children).
  virtual bool Parse(const wxString& text) = 0;
  // Unused slot, kept so the operations keep their order; always false.
  virtual bool Reserved() = 0;
  virtual bool RemoveAllChildren() = 0;
};

XmlNodePtr NewElement();
XmlNodePtr NewAttribute();

// Finds the node at `path` below `node`: at each level the first child (element or attribute)
// whose name equals that step exactly; only that first match is searched further. A trailing
// '/' is ignored. On success `found` holds the node.
bool FindNode(const XmlNodePtr& node, const wxString& path, XmlNodePtr& found);

// The node FindNode finds at `path` when it is an element; null otherwise (or for a null node).
XmlNodePtr ChildElement(const XmlNodePtr& node, const wxString& path);
// The element children of `node` in order (attributes are children too and are passed over);
// empty for a null node.
std::vector<XmlNodePtr> ChildElements(const XmlNodePtr& node);

// Appends a new element (or attribute) at `path` below `node`, making missing parent elements
// with empty values. Never reuses an existing node of that name. Null when the parent cannot be
// made or a name on the path is not an XML name (nothing is added then); unattached when the
// parent found is an attribute.
XmlNodePtr AddElement(const wxString& path, const wxString& value, const XmlNodePtr& node);
XmlNodePtr AddElement(const wxString& path, const wchar_t* value, const XmlNodePtr& node);
XmlNodePtr AddElement(const wxString& path, const char* value, const XmlNodePtr& node);  // UTF-8
XmlNodePtr AddElement(const wxString& path, int value, const XmlNodePtr& node);
XmlNodePtr AddElement(const wxString& path, double value, const XmlNodePtr& node);
XmlNodePtr AddElement(const wxString& path, bool value, const XmlNodePtr& node);
XmlNodePtr AddAttribute(const wxString& path, const wxString& value, const XmlNodePtr& node);
XmlNodePtr AddAttribute(const wxString& path, const wchar_t* value, const XmlNodePtr& node);
XmlNodePtr AddAttribute(const wxString& path, const char* value, const XmlNodePtr& node);
XmlNodePtr AddAttribute(const wxString& path, int value, const XmlNodePtr& node);
XmlNodePtr AddAttribute(const wxString& path, double value, const XmlNodePtr& node);
XmlNodePtr AddAttribute(const wxString& path, bool value, const XmlNodePtr& node);

// The same with the node first, as some callers write it.
template <class V>
XmlNodePtr AddElement(const XmlNodePtr& node, const wxString& path, V&& value) {
  return AddElement(path, std::forward<V>(value), node);
}
template <class V>
XmlNodePtr AddAttribute(const XmlNodePtr& node, const wxString& path, V&& value) {
  return AddAttribute(path, std::forward<V>(value), node);
}

// Typed reads of the value at `path`; the default (or "", 0, 0.0, false) when `node` is null,
// not an element, or the path finds nothing. Int: the leading decimal integer (0 when none).
// Double: the leading number with '.' as decimal point whatever the locale (0.0 when none).
// Bool: true exactly for "true".
wxString GetString(const wxString& path, const XmlNodePtr& node);
wxString GetString(const wxString& path, const wxString& def, const XmlNodePtr& node);
int GetInt(const wxString& path, const XmlNodePtr& node);
int GetInt(const wxString& path, int def, const XmlNodePtr& node);
double GetDouble(const wxString& path, const XmlNodePtr& node);
double GetDouble(const wxString& path, double def, const XmlNodePtr& node);
bool GetBool(const wxString& path, const XmlNodePtr& node);
bool GetBool(const wxString& path, bool def, const XmlNodePtr& node);

// The text a typed value is stored as: decimal ints, "true"/"false", and doubles in the
// shortest form that reads back to the same value ("300", "0.1", "1e-05").
wxString IntToText(int value);
wxString DoubleToText(double value);
wxString BoolToText(bool value);

// Writing clears every written node's modified flag; a failed file write marks the root
// modified again so a later Save retries. A tree with a node that is not named by an XML name,
// or nested deeper than kMaxXmlDepth, is refused before the file is opened.
bool SaveToFile(const XmlNodePtr& node, const wxString& path);
std::string ToUtf8String(const XmlNodePtr& node);
// Reading adds the document's content to `node` only when all of it converts: a document that
// is not well-formed UTF-8, is nested too deep or holds a name that is not an XML name leaves
// `node` as it was.
bool LoadFromFile(const XmlNodePtr& node, const wxString& path);
bool ParseString(const XmlNodePtr& node, const wxString& text);
// Converts the document's first top-level element into `node`.
bool DocumentToNode(const TiXmlDocument& doc, const XmlNodePtr& node);

// TinyXML documents for code that walks them itself (the camera database): the same checks
// (well-formed UTF-8, the nesting bound) before TinyXML's parser sees the text.
bool LoadDocument(TiXmlDocument& doc, const wxString& path);
bool ParseDocument(TiXmlDocument& doc, const std::string& utf8);

}  // namespace VQ::Xml
