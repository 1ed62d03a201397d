/*
 * Loads, holds and saves the settings through one XML tree, which each save rebuilds from the
 * members. VisitSettings is the shared list of keys: walked with TreeReader it fills the members,
 * walked with TreeWriter it fills the tree, so both directions agree on names and order. The
 * publish settings, the view presets and the built-in values follow by routes of their own.
 * Initalize has to come first because it creates the tree; until then SaveConfig returns false and
 * the destructor writes nothing.
 */
#include "velquin/app/configuration.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <stdlib.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include "util/keys.h"
#include "velquin/app/paths.h"
#include "velquin/app/velquin_app.h"

namespace {

// Set by the first Instance() and cleared by DestroyInstance; a later Instance() starts again with
// defaults and no file.
Configuration* g_instance = nullptr;

// Nine entries each, the count ReadPreset insists on. The sphere pans from -180 to 180 starting at
// 0, tilts from -90 to 90 starting at 0, and has a field of view from 30 to 150 starting at 75.
// The single-eye preset halves the pan range, the cylinder narrows the tilt to 60 either way.
const double kSphereDefaults[9] = {-180, 0, 180, -90, 0, 90, 30, 75, 150};
const double kSingleEyeDefaults[9] = {-90, 0, 90, -90, 0, 90, 30, 75, 150};
const double kCylinderDefaults[9] = {-180, 0, 180, -60, 0, 60, 30, 75, 150};

// These lie below PublishParam but are not part of VisitSettings; ReadConfig and WriteTree handle
// them right after LastPublishParam.
const char kSphereKey[] = "PublishParam/General/SphereViewParams";
const char kSingleEyeKey[] = "PublishParam/General/SingleEyeViewParams";
const char kCylinderKey[] = "PublishParam/General/CylinderViewParams";

wxString DocumentsDir() { return wxStandardPaths::Get().GetDocumentsDir(); }

// Walks the settings in the order of the file. Elements come before their attributes.
class SettingVisitor {
 public:
  virtual ~SettingVisitor() = default;
  virtual void Element(const char* path) = 0;
  // The value is a non-const reference because the reader assigns through it; the writer shares
  // the signature so that one walk serves both.
  virtual void Text(const char* key, wxString& value) = 0;
  virtual void Int(const char* key, int& value) = 0;
  virtual void Double(const char* key, double& value) = 0;
  virtual void Bool(const char* key, bool& value) = 0;
};

class TreeWriter : public SettingVisitor {
 public:
  explicit TreeWriter(const VQ::Xml::XmlNodePtr& root) : root_(root) {}
  void Element(const char* path) override { VQ::Xml::AddElement(path, wxString(), root_); }
  void Text(const char* key, wxString& value) override {
    VQ::Xml::AddAttribute(key, value, root_);
  }
  void Int(const char* key, int& value) override { VQ::Xml::AddAttribute(key, value, root_); }
  void Double(const char* key, double& value) override {
    VQ::Xml::AddAttribute(key, value, root_);
  }
  void Bool(const char* key, bool& value) override { VQ::Xml::AddAttribute(key, value, root_); }

 private:
  // Refers to the caller's pointer, which must therefore outlive the visitor, as tree_ does in
  // WriteTree.
  const VQ::Xml::XmlNodePtr& root_;
};

// Hands each member's present value to the getter as the fallback, so the defaults have to be in
// place before the walk.
class TreeReader : public SettingVisitor {
 public:
  explicit TreeReader(const VQ::Xml::XmlNodePtr& root) : root_(root) {}
  // Nothing to do: each value is looked up by its full key.
  void Element(const char*) override {}
  void Text(const char* key, wxString& value) override {
    value = VQ::Xml::GetString(key, value, root_);
  }
  void Int(const char* key, int& value) override { value = VQ::Xml::GetInt(key, value, root_); }
  void Double(const char* key, double& value) override {
    value = VQ::Xml::GetDouble(key, value, root_);
  }
  void Bool(const char* key, bool& value) override {
    value = VQ::Xml::GetBool(key, value, root_);
  }

 private:
  const VQ::Xml::XmlNodePtr& root_;
};

// Ties each key to its member. A member added to the class alone is neither loaded nor saved until
// it has a line here, and a renamed key makes existing files fall back to the default for it. The
// order of the calls is the order in which the tree is built, so a nested group such as
// Blender/SmartBlender comes after its parent's Element call.
void VisitSettings(Configuration& c, SettingVisitor& v) {
  v.Text("Language", c.Language);
  v.Text("TempPath", c.TempPath);
  v.Int("CheckForUpdateInterval", c.CheckForUpdateInterval);
  v.Text("IgnoreVersion", c.IgnoreVersion);
  v.Bool("UserAutoLogin", c.UserAutoLogin);
  v.Element("Last");
  v.Text("Last/CheckUpdateDateTime", c.Last.CheckUpdateDateTime);
  v.Text("Last/ProjectPath", c.Last.ProjectPath);
  v.Text("Last/ImageType", c.Last.ImageType);
  v.Text("Last/ImagePath", c.Last.ImagePath);
  v.Text("Last/ImportStitchParaPath", c.Last.ImportStitchParaPath);
  v.Text("Last/ExportStitchParaPath", c.Last.ExportStitchParaPath);
  v.Text("Last/ImportPanoImagePath", c.Last.ImportPanoImagePath);
  v.Int("PanoType", c.PanoType);
  v.Int("CustomPanoHeight", c.CustomPanoHeight);
  v.Element("Blender");
  v.Bool("Blender/Default", c.Blender.Default);
  v.Element("Blender/SmartBlender");
  v.Text("Blender/SmartBlender/Path", c.Blender.SmartBlender.Path);
  v.Text("Blender/SmartBlender/Param", c.Blender.SmartBlender.Param);
  v.Element("LastCeilingFloor");
  v.Element("LastCeilingFloor/Ceiling");
  v.Text("LastCeilingFloor/Ceiling/Path", c.LastCeilingFloor.Ceiling.Path);
  v.Text("LastCeilingFloor/Ceiling/Last", c.LastCeilingFloor.Ceiling.Last);
  v.Int("LastCeilingFloor/Ceiling/Degree", c.LastCeilingFloor.Ceiling.Degree);
  v.Element("LastCeilingFloor/Floor");
  v.Text("LastCeilingFloor/Floor/Path", c.LastCeilingFloor.Floor.Path);
  v.Text("LastCeilingFloor/Floor/Last", c.LastCeilingFloor.Floor.Last);
  v.Int("LastCeilingFloor/Floor/Degree", c.LastCeilingFloor.Floor.Degree);
  v.Element("SavePanoParams");
  v.Int("SavePanoParams/Format", c.SavePanoParams.Format);
  v.Int("SavePanoParams/JpegCompression", c.SavePanoParams.JpegCompression);
  v.Bool("SavePanoParams/WithSimpleBlend", c.SavePanoParams.WithSimpleBlend);
  v.Int("SavePanoParams/CompressType", c.SavePanoParams.CompressType);
  v.Bool("SavePanoParams/ConvertToCube", c.SavePanoParams.ConvertToCube);
  v.Double("SavePanoParams/Resolution", c.SavePanoParams.Resolution);
  v.Text("SavePanoParams/FilePath", c.SavePanoParams.FilePath);
  v.Bool("SavePanoParams/SamepathWithSrc", c.SavePanoParams.SamepathWithSrc);
  v.Bool("SavePanoParams/OpenOutfolder", c.SavePanoParams.OpenOutfolder);
  v.Element("Hotspot");
  v.Text("Hotspot/HotspotIconImagePath", c.Hotspot.HotspotIconImagePath);
  v.Text("Hotspot/PopupImagePath", c.Hotspot.PopupImagePath);
  v.Text("Hotspot/LinkURLPath", c.Hotspot.LinkURLPath);
  v.Element("LittlePlanet");
  v.Bool("LittlePlanet/Showtip", c.LittlePlanet.Showtip);
  v.Bool("LittlePlanet/IsMinus90", c.LittlePlanet.IsMinus90);
  v.Element("Acceleration");
  v.Bool("Acceleration/PreferUsingGPU", c.Acceleration.PreferUsingGPU);
  v.Element("Map");
  v.Int("Map/ZoomLevel", c.Map.ZoomLevel);
  v.Int("Map/ShowType", c.Map.ShowType);
}

// The built-in values with their defaults, by key below "BuiltIn".
template <class Fn>
void VisitBuiltIns(BuiltInSettings& b, const BuiltInSettings& d, Fn&& fn) {
  // The member's type picks the overload of the functor: text, int for the ports, unsigned for the
  // numeric keys.
  fn("ProjectCipherKey", b.ProjectCipherKey, d.ProjectCipherKey);
  fn("ScrambleKeyC", b.ScrambleKeyC, d.ScrambleKeyC);
  fn("ScrambleKeyD", b.ScrambleKeyD, d.ScrambleKeyD);
  fn("UploadLegacyKey", b.UploadLegacyKey, d.UploadLegacyKey);
  fn("UpdateHost", b.UpdateHost, d.UpdateHost);
  fn("UpdatePort", b.UpdatePort, d.UpdatePort);
  fn("ShareHost", b.ShareHost, d.ShareHost);
  fn("SharePort", b.SharePort, d.SharePort);
  fn("ShareLoginPage", b.ShareLoginPage, d.ShareLoginPage);
  fn("MakerShareHost", b.MakerShareHost, d.MakerShareHost);
  fn("MakerSharePort", b.MakerSharePort, d.MakerSharePort);
  fn("CompanyWebSite", b.CompanyWebSite, d.CompanyWebSite);
  fn("BrandWebSite", b.BrandWebSite, d.BrandWebSite);
  fn("DownloadPage", b.DownloadPage, d.DownloadPage);
  fn("TourProductPage", b.TourProductPage, d.TourProductPage);
  fn("SupportForm", b.SupportForm, d.SupportForm);
}

// Writes a value only when it differs from its default.
struct BuiltInWriter {
  const VQ::Xml::XmlNodePtr& root;
  void operator()(const char* key, const wxString& v, const wxString& def) {
    // With UpdatePort at its default of 80 the int overload below writes nothing; at 8080 it
    // writes BuiltIn/UpdatePort. Text is treated alike.
    if (v != def) VQ::Xml::AddAttribute(wxString("BuiltIn/") + key, v, root);
  }
  void operator()(const char* key, int v, int def) {
    if (v != def) VQ::Xml::AddAttribute(wxString("BuiltIn/") + key, v, root);
  }
  void operator()(const char* key, std::uint32_t v, std::uint32_t def) {
    // Goes through int, as the reader does; values below 2^28 stay positive in the cast.
    if (v != def) VQ::Xml::AddAttribute(wxString("BuiltIn/") + key, static_cast<int>(v), root);
  }
};

struct BuiltInReader {
  const VQ::Xml::XmlNodePtr& root;
  // The default argument is ignored. The member itself is the fallback, and it already holds the
  // default when the file is first read.
  void operator()(const char* key, wxString& value, const wxString&) {
    value = VQ::Xml::GetString(wxString("BuiltIn/") + key, value, root);
  }
  void operator()(const char* key, int& value, int) {
    value = VQ::Xml::GetInt(wxString("BuiltIn/") + key, value, root);
  }
  void operator()(const char* key, std::uint32_t& value, std::uint32_t) {
    // A number outside 0 to 268435455 leaves the member as it was, so -1 or 268435456 in the file
    // has no effect. The limit applies to UploadLegacyKey as well, since it shares this overload.
    const int read = VQ::Xml::GetInt(wxString("BuiltIn/") + key, static_cast<int>(value), root);
    // The scrambler's key halves have 28 bits.
    if (read >= 0 && read < (1 << 28)) value = static_cast<std::uint32_t>(read);
  }
};

// The leading number of a token in the "C" form, 0 when there is none.
double LeadingNumber(const std::string& token) {
  // Built once and kept for the life of the process. With the user's locale, one that uses a
  // decimal comma would stop reading "1.5" at the point.
  static const locale_t c_locale = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  char* end = nullptr;
  const double v = ::strtod_l(token.c_str(), &end, c_locale);
  // strtod_l leaves end at the start when it finds no number, so "abc" gives 0, while "12px" gives
  // 12.
  return end != token.c_str() ? v : 0.0;
}

// A preset read back: nine values replace it, any other count leaves it.
void ReadPreset(const VQ::Xml::XmlNodePtr& root, const char* key, std::vector<double>& preset) {
  const std::vector<double> values = ParseViewPreset(VQ::Xml::GetString(key, root));
  // Empty text parses to no values and so keeps the preset too.
  if (values.size() == 9) preset = values;
}

}  // namespace

// Supplies both the starting values of BuiltIn and the yardstick WriteTree compares them with. As
// only differing values are written, changing a default here also changes the value for every file
// that omits it.
BuiltInSettings::BuiltInSettings()
    : ProjectCipherKey(VQ::Util::Keys::kProjectCipherKey),
      ScrambleKeyC(VQ::Util::Keys::kScrambleKeyC),
      ScrambleKeyD(VQ::Util::Keys::kScrambleKeyD),
      UploadLegacyKey(VQ::Util::Keys::kUploadLegacyKey),
      UpdateHost("update.zedadudazev.example"),
      UpdatePort(80),
      ShareHost("share.plazo.example"),
      SharePort(443),
      ShareLoginPage("https://share.plazo.example/vtm/vtm.html"),
      MakerShareHost("share.tavelle.example"),
      MakerSharePort(443),
      CompanyWebSite("https://www.zedadudazev.example/"),
      BrandWebSite("https://www.tavelle.example/"),
      DownloadPage("https://www.zedadudazev.example/download/"),
      TourProductPage("https://www.zedadudazev.example/tour/"),
      SupportForm("https://www.zedadudazev.example/support/?") {}

// WriteTree skips the whole BuiltIn element when this is true, so a field missing from the
// comparison could be changed and never saved if it were the only change. A new field needs a term
// here and a line in VisitBuiltIns.
bool BuiltInSettings::operator==(const BuiltInSettings& o) const {
  return ProjectCipherKey == o.ProjectCipherKey && ScrambleKeyC == o.ScrambleKeyC &&
         ScrambleKeyD == o.ScrambleKeyD && UploadLegacyKey == o.UploadLegacyKey &&
         UpdateHost == o.UpdateHost &&
         UpdatePort == o.UpdatePort && ShareHost == o.ShareHost && SharePort == o.SharePort &&
         ShareLoginPage == o.ShareLoginPage && MakerShareHost == o.MakerShareHost &&
         MakerSharePort == o.MakerSharePort && CompanyWebSite == o.CompanyWebSite &&
         BrandWebSite == o.BrandWebSite && DownloadPage == o.DownloadPage &&
         TourProductPage == o.TourProductPage && SupportForm == o.SupportForm;
}

wxString ViewPresetText(const std::vector<double>& values) {
  wxString text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) text += ",";
    // The cast drops fractions, so a preset value of 22.5 is saved as 22 and comes back as 22
    // after the next load.
    text += wxString::Format("%d", static_cast<int>(values[i]));
  }
  return text;
}

// Traced on "1,,2,": the tokens are "1", an empty one that counts as 0, and "2"; the empty rest
// after the last comma ends the loop, giving 1, 0, 2.
std::vector<double> ParseViewPreset(const wxString& text) {
  std::vector<double> values;
  if (text.empty()) return values;
  const std::string narrow = text.utf8_string();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = narrow.find(',', start);
    // After a trailing comma start equals the length of the text, which substr accepts and answers
    // with an empty string.
    const std::string token =
        narrow.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (comma == std::string::npos && token.empty()) break;  // after a trailing comma
    values.push_back(LeadingNumber(token));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return values;
}

Configuration* Configuration::Instance() {
  if (!g_instance) g_instance = new Configuration;
  return g_instance;
}

// Asks without creating, unlike Instance().
bool Configuration::Exists() { return g_instance != nullptr; }

void Configuration::DestroyInstance() {
  // The destructor saves while g_instance is still set, so Exists() stays true until the file is
  // written. With no object the delete does nothing, and a second call is harmless.
  delete g_instance;
  g_instance = nullptr;
}

// The body fills in the defaults that depend on the folders of this machine; the fixed ones are
// initialisers in the class. Together they are what a first start writes to the file and what
// TreeReader falls back on.
Configuration::Configuration()
    : SphereViewParams(std::begin(kSphereDefaults), std::end(kSphereDefaults)),
      SingleEyeViewParams(std::begin(kSingleEyeDefaults), std::end(kSingleEyeDefaults)),
      CylinderViewParams(std::begin(kCylinderDefaults), std::end(kCylinderDefaults)) {
  const wxString documents = DocumentsDir();
  const wxString output = VelquinApp::GetDefaultOutputDir();
  Last.ProjectPath = documents;
  Last.ImagePath = VelquinApp::GetSamplesDir();
  Last.ImportStitchParaPath = documents;
  Last.ExportStitchParaPath = documents;
  Last.ImportPanoImagePath = output;
  LastCeilingFloor.Ceiling.Last = VelquinApp::GetCeilFloorDir();
  LastCeilingFloor.Floor.Last = VelquinApp::GetCeilFloorDir();
  TempPath = velquin::JoinPath(VelquinApp::GetUserDataDir(), "temp");
  SavePanoParams.FilePath = output;
  Hotspot.HotspotIconImagePath = VelquinApp::GetHotspotImageDir();
  Hotspot.PopupImagePath = documents;
  Hotspot.LinkURLPath = documents;
  // BuiltIn is declared after LastPublishParam and so constructed later; in the body both exist
  // and the site can be copied.
  LastPublishParam.Flash.WebLink = BuiltIn.CompanyWebSite;
}

Configuration::~Configuration() {
  // Has to run before the tree is released, since the tree holds the path. The result cannot be
  // passed on from here, so a failed save shows only in the log.
  SaveConfig();
  tree_.reset();
}

wxString Configuration::GetFilePath() const { return tree_ ? tree_->GetFilePath() : wxString(); }

bool Configuration::Initalize(const wxString& path) {
  tree_ = VQ::Xml::NewElement();
  // SaveConfig and WriteFile take the path from the tree, so it is set before either can run, even
  // when no file exists yet.
  tree_->SetFilePath(path);
  if (wxFileName::FileExists(path)) {
    if (tree_->Load()) return ReadConfig();
    // Moves the file away before OverWriteConfig, whose final rename would otherwise replace it.
    KeepDamagedFile(path);
    if (!OverWriteConfig()) {
      wxLogError("Overwrite config error!");
      return false;
    }
    return true;
  }
  if (!SaveConfig()) {
    wxLogError("Write config error!");
    return false;
  }
  return true;
}

void Configuration::KeepDamagedFile(const wxString& path) {
  const wxString kept = path + kDamagedSuffix;
  // The rename stays in the same folder, so nothing is copied. It replaces a file kept under that
  // name earlier, so only the latest one remains.
  if (std::rename(path.utf8_string().c_str(), kept.utf8_string().c_str()) == 0) {
    wxLogError("The settings file %s could not be read; it is kept as %s, and the settings "
               "start from their defaults.",
               path, kept);
  } else {
    wxLogError("The settings file %s could not be read, nor kept as %s (%s); the settings start "
               "from their defaults.",
               path, kept, std::strerror(errno));
  }
}

// Call it only once Initalize has created the tree. The settings come first, then the folder
// checks on them, then the groups with readers of their own.
bool Configuration::ReadConfig() {
  TreeReader reader(tree_);
  VisitSettings(*this, reader);
  // A remembered folder may have been deleted or unmounted since the last run. Projects and images
  // then start in the samples folder, the stitch parameters in the documents folder and the
  // panorama import in the default output folder. The other paths, TempPath among them, are taken
  // as read.
  if (!wxFileName::DirExists(Last.ProjectPath)) Last.ProjectPath = VelquinApp::GetSamplesDir();
  if (!wxFileName::DirExists(Last.ImagePath)) Last.ImagePath = VelquinApp::GetSamplesDir();
  if (!wxFileName::DirExists(Last.ImportStitchParaPath)) Last.ImportStitchParaPath = DocumentsDir();
  if (!wxFileName::DirExists(Last.ExportStitchParaPath)) Last.ExportStitchParaPath = DocumentsDir();
  if (!wxFileName::DirExists(Last.ImportPanoImagePath)) {
    Last.ImportPanoImagePath = VelquinApp::GetDefaultOutputDir();
  }
  LastPublishParam.Read(tree_);
  ReadPreset(tree_, kSphereKey, SphereViewParams);
  ReadPreset(tree_, kSingleEyeKey, SingleEyeViewParams);
  ReadPreset(tree_, kCylinderKey, CylinderViewParams);
  // The temporary defaults only satisfy the signature of VisitBuiltIns; BuiltInReader does not
  // look at them.
  VisitBuiltIns(BuiltIn, BuiltInSettings(), BuiltInReader{tree_});
  return true;
}

void Configuration::WriteTree() {
  // Starting without children means that elements of the loaded file which none of the steps below
  // writes are gone after the next save.
  tree_->RemoveAllChildren();
  tree_->SetName("VelquinConfig");
  TreeWriter writer(tree_);
  VisitSettings(*this, writer);
  LastPublishParam.Write(tree_);
  VQ::Xml::AddAttribute(kSphereKey, ViewPresetText(SphereViewParams), tree_);
  VQ::Xml::AddAttribute(kSingleEyeKey, ViewPresetText(SingleEyeViewParams), tree_);
  VQ::Xml::AddAttribute(kCylinderKey, ViewPresetText(CylinderViewParams), tree_);
  const BuiltInSettings defaults;
  if (!(BuiltIn == defaults)) {
    VQ::Xml::AddElement("BuiltIn", wxString(), tree_);
    VisitBuiltIns(BuiltIn, defaults, BuiltInWriter{tree_});
  }
}

// Writes a temporary file in the target's folder, syncs it and renames it over the target. Being
// in the same folder keeps both on one file system, where a rename swaps the file in one step: a
// reader sees the old content or the new, never a part.
bool Configuration::WriteFile() {
  const std::string target = tree_->GetFilePath().utf8_string();
  std::string tmpl = target + ".tmpXXXXXX";
  // mkostemp overwrites the six X characters with the name it chose, so it needs a writable,
  // null-terminated buffer.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  // O_CLOEXEC keeps the descriptor from being inherited by programs this process starts.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return false;
  bool ok = VQ::Xml::SaveToFile(tree_, wxString::FromUTF8(name.data()));
  // ok stands last in both lines so that fsync and close run even after a failed write; written
  // the other way round, && would skip them and leave the descriptor open.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  // Only a file that was written, synced and closed without error replaces the old one. Any
  // failure, the rename's included, falls through to the unlink, so no temporary file is left
  // behind.
  if (ok && std::rename(name.data(), target.c_str()) == 0) return true;
  ::unlink(name.data());
  return false;
}

bool Configuration::SaveConfig() {
  if (!tree_) return false;
  const wxString folder = wxFileName(tree_->GetFilePath()).GetPath();
  // Mkdir without flags creates only the last folder of the path, so its parent must exist. An
  // empty folder means a bare file name, and there is nothing to create.
  if (!folder.empty() && !wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder)) {
    wxLogError("Mkdir error : %s", folder);
    return false;
  }
  WriteTree();
  if (!WriteFile()) {
    wxLogError("config save to file error!");
    return false;
  }
  return true;
}

bool Configuration::OverWriteConfig() {
  // WriteTree clears the children as well, but SaveConfig can stop at the folder check before
  // reaching it; clearing here drops what a failed load left behind in either case.
  if (tree_) tree_->RemoveAllChildren();
  return SaveConfig();
}
