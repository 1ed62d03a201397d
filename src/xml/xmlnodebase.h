#pragma once
// The node implementation behind VQ::Xml::XmlNode. Same threading rule: one thread per tree.
#include <vector>

#include "xml/xmlnode.h"

namespace VQ::Xml {

namespace Internal {
struct Access;
}

class XmlNodeBase : public XmlNode {
 public:
  enum Kind { kAttribute = 0, kElement = 1 };
  explicit XmlNodeBase(int kind);
  ~XmlNodeBase() override;

  unsigned GetChildCount() const override;
  int IsElement() const override;
  XmlNodePtr GetChild(unsigned index) override;
  XmlNodePtr GetChild(const wxString& path) override;
  bool RemoveChild(const XmlNodePtr& node) override;
  bool RemoveChild(unsigned index) override;
  bool RemoveChild(const wxString& path) override;
  bool AppendChild(const XmlNodePtr& node) override;
  bool InsertChild(unsigned index, const XmlNodePtr& node) override;
  wxString GetName() const override;
  bool SetName(const wxString& name) override;
  wxString GetValue() const override;
  bool SetValue(const wxString& value) override;
  wxString GetFilePath() const override;
  bool SetFilePath(const wxString& path) override;
  bool Save() override;
  std::string ToString() override;
  bool Load() override;
  bool Parse(const wxString& text) override;
  bool Reserved() override;
  bool RemoveAllChildren() override;

  // True when this node, or for an element any node below it, changed since it was last
  // read or written.
  bool IsModified() const;
  void SetModified(bool modified);

 private:
  friend struct Internal::Access;

  // True when `this` lies in the subtree of `node` (the node itself included).
  bool WouldCycle(const XmlNode* node) const;
  // True when dropping one handle deletes the node.
  bool HeldOnce() const { return refCount_ == 1 && deleteWhenUnreferenced_; }

  int kind_;
  wxString filePath_;
  wxString name_;
  wxString value_;
  std::vector<XmlNodePtr> children_;
  bool modified_ = false;
};

}  // namespace VQ::Xml
