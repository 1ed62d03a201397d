#include "publishdatamodel/publish_param.h"

#include <mutex>

namespace {

struct Folders {
  std::mutex mutex;
  wxString default_output;
  wxString viewer_resource;
  wxString toolbar;
  wxString button_image;
};

Folders& TheFolders() {
  static Folders f;
  return f;
}

wxString Join(const wxString& folder, const wxString& name) {
  return folder.EndsWith("/") ? folder + name : folder + "/" + name;
}

wxString Read(Folders& f, wxString Folders::*member) {
  std::lock_guard<std::mutex> lock(f.mutex);
  return (f.*member).Clone();
}

void Write(Folders& f, wxString Folders::*member, const wxString& value) {
  std::lock_guard<std::mutex> lock(f.mutex);
  f.*member = value.Clone();
}

const double kDefaultViewParams[9] = {-180, 0, 180, -90, 0, 90, 30, 75, 150};

}  // namespace

void PublishFolders::SetDefaultOutputDir(const wxString& folder) {
  Write(TheFolders(), &Folders::default_output, folder);
}

void PublishFolders::SetViewerResourceDir(const wxString& folder) {
  Write(TheFolders(), &Folders::viewer_resource, folder);
  Write(TheFolders(), &Folders::toolbar, Join(Join(folder, "flash"), "toolbar"));
}

void PublishFolders::SetToolbarDir(const wxString& folder) {
  Write(TheFolders(), &Folders::toolbar, folder);
}

void PublishFolders::SetButtonImageDir(const wxString& folder) {
  Write(TheFolders(), &Folders::button_image, folder);
}

wxString PublishFolders::GetDefaultOutputDir() {
  return Read(TheFolders(), &Folders::default_output);
}
wxString PublishFolders::GetViewerResourceDir() {
  return Read(TheFolders(), &Folders::viewer_resource);
}
wxString PublishFolders::GetToolbarDir() { return Read(TheFolders(), &Folders::toolbar); }
wxString PublishFolders::GetButtonImageDir() {
  return Read(TheFolders(), &Folders::button_image);
}

PublishFormatSettings::PublishFormatSettings() { Reset(); }

void PublishFormatSettings::Reset() { FilePath = PublishFolders::GetDefaultOutputDir(); }

bool PublishFormatSettings::Write(const VQ::Xml::XmlNodePtr& node, const wxString& path) const {
  VQ::Xml::AddAttribute(path + "/FilePath", FilePath, node);
  return true;
}

bool PublishFormatSettings::Read(const VQ::Xml::XmlNodePtr& node, const wxString& path) {
  FilePath = VQ::Xml::GetString(path + "/FilePath", FilePath, node);
  return true;
}

ViewerSettings::ViewerSettings() { Reset(); }

void ViewerSettings::Reset() {
  ViewParams.assign(std::begin(kDefaultViewParams), std::end(kDefaultViewParams));
}

bool ViewerSettings::Write(const VQ::Xml::XmlNodePtr& node, const wxString& path) const {
  for (int i = 0; i < 9; ++i) {
    const double v = i < static_cast<int>(ViewParams.size()) ? ViewParams[i] : kDefaultViewParams[i];
    VQ::Xml::AddAttribute(path + "/" + PublishParam::kViewParamKeys[i], v, node);
  }
  return true;
}

bool ViewerSettings::Read(const VQ::Xml::XmlNodePtr& node, const wxString& path) {
  if (ViewParams.size() != 9) Reset();
  for (int i = 0; i < 9; ++i) {
    ViewParams[i] =
        VQ::Xml::GetDouble(path + "/" + PublishParam::kViewParamKeys[i], ViewParams[i], node);
  }
  return true;
}

FlashSettings::FlashSettings() { Reset(); }

void FlashSettings::Reset() { WebLink = PublishParam::kDefaultWebLink; }

bool FlashSettings::Write(const VQ::Xml::XmlNodePtr& node, const wxString& path) const {
  VQ::Xml::AddAttribute(path + "/WebLink", WebLink, node);
  return true;
}

bool FlashSettings::Read(const VQ::Xml::XmlNodePtr& node, const wxString& path) {
  WebLink = VQ::Xml::GetString(path + "/WebLink", WebLink, node);
  return true;
}

const wxString PublishParam::kDefaultWebLink = "https://www.tavelle.example/";
const wxString PublishParam::kViewParamKeys[9] = {"PanMin", "PanIni", "PanMax",
                                                  "TilMin", "TilIni", "TilMax",
                                                  "FovMin", "FovIni", "FovMax"};

PublishParam::PublishParam() = default;

void PublishParam::Reset() {
  Format.Reset();
  General.Reset();
  Flash.Reset();
}

bool PublishParam::Write(const VQ::Xml::XmlNodePtr& node) const {
  VQ::Xml::AddElement("PublishParam", "", node);
  Format.Write(node, "PublishParam/Format");
  General.Write(node, "PublishParam/General");
  Flash.Write(node, "PublishParam/Flash");
  return true;
}

bool PublishParam::Read(const VQ::Xml::XmlNodePtr& node) {
  Format.Read(node, "PublishParam/Format");
  General.Read(node, "PublishParam/General");
  Flash.Read(node, "PublishParam/Flash");
  return true;
}
