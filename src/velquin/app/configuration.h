#pragma once
// The one settings object of the process. Every persistent setting is a plain public member
// named after its key ("SavePanoParams/JpegCompression" is SavePanoParams.JpegCompression);
// the settings file "sk7Config.xml" in the per-user data folder holds them under the root
// "VelquinConfig", the last component of each key as an attribute of the element the other
// components name. Start-up loads the file (Initalize); the members change in memory only and
// are written back when the object is destroyed at a normal exit.
//
// The file is always written whole, beside the old one and then renamed over it, so a failed
// write leaves the old file. A file that cannot be read is kept as "sk7Config.xml.damaged"
// before the defaults replace it.
//
// GUI thread only; jobs receive copies of the values they need.
#include <wx/string.h>

#include <cstdint>
#include <vector>

#include "publishdatamodel/publish_param.h"
#include "xml/xmlnode.h"

// Values the program once had built in. They keep these defaults and are written (element
// "BuiltIn", after every other setting) only when they differ from them, so that a file with
// the defaults has exactly the layout of the settings above.
struct BuiltInSettings {
  BuiltInSettings();
  bool operator==(const BuiltInSettings& other) const;

  wxString ProjectCipherKey;  // key text of the project-file cipher
  std::uint32_t ScrambleKeyC;  // the two 28-bit halves of the image-row scrambler key
  std::uint32_t ScrambleKeyD;
  std::uint32_t UploadLegacyKey;  // the two bytes of the earlier sharing-login file form
  wxString UpdateHost;  // the update server
  int UpdatePort;
  // The hosting services are spoken to over TLS on their ports, unless the host setting
  // says "http://" (plain HTTP).
  wxString ShareHost;       // the partner hosting service: uploads
  int SharePort;
  wxString ShareLoginPage;  // its sign-in page, scheme included
  wxString MakerShareHost;  // the maker's hosting service
  int MakerSharePort;
  wxString CompanyWebSite;   // the maker's company web site (Help menu; publish web link)
  wxString BrandWebSite;     // the maker's brand site (the Help menu label after a relabel)
  wxString DownloadPage;     // the maker's download page
  wxString TourProductPage;  // the maker's virtual-tour product page
  wxString SupportForm;      // the address of the bug-report form
};

class Configuration {
 public:
  // The setting Language that stands for the operating system's language.
  static constexpr const char* kSystemLanguage = "NOSPECIFIED";
  static constexpr const char* kFileName = "sk7Config.xml";
  static constexpr const char* kDamagedSuffix = ".damaged";

  // The process-wide object, created with every default on the first call (nothing is read).
  static Configuration* Instance();
  // True while the object exists.
  static bool Exists();
  // Deletes the object (which saves the file) and clears the instance.
  static void DestroyInstance();

  // Binds the object to the settings file at `path` and loads it, or writes the current
  // values when there is none or it cannot be read. False when the file cannot be written.
  bool Initalize(const wxString& path);
  // Rebuilds the whole tree from the members and writes the file. False before Initalize.
  bool SaveConfig();
  // Removes every child of the root, then SaveConfig.
  bool OverWriteConfig();
  // Copies the loaded tree into the members (missing keys keep their values); true.
  bool ReadConfig();

  // The file the object is bound to ("" before Initalize).
  wxString GetFilePath() const;

  wxString Language = "Chinese (Simplified)";
  struct LastGroup {
    wxString ProjectPath;
    wxString ImageType = "JPEG Image Format (*.jpeg;*.jpg)";
    wxString ImagePath;
    wxString ImportStitchParaPath;
    wxString ExportStitchParaPath;
    wxString ImportPanoImagePath;
    wxString CheckUpdateDateTime;
  } Last;
  int PanoType = 0;
  int CustomPanoHeight = 2048;
  struct BlenderGroup {
    bool Default = true;
    struct SmartBlenderGroup {
      wxString Path;
      wxString Param = "-MinSize 0 -TSmooth 4 -WrapMode 1";
    } SmartBlender;
  } Blender;
  struct PatchGroup {
    wxString Path;
    wxString Last;
    int Degree = 30;
  };
  struct LastCeilingFloorGroup {
    PatchGroup Ceiling;
    PatchGroup Floor;
  } LastCeilingFloor;
  wxString TempPath;
  int CheckForUpdateInterval = 5;
  wxString IgnoreVersion;
  struct SavePanoParamsGroup {
    int Format = 0;
    int JpegCompression = 95;
    bool WithSimpleBlend = false;
    int CompressType = 2;
    bool ConvertToCube = false;
    double Resolution = 300.0;
    wxString FilePath;
    bool SamepathWithSrc = true;
    bool OpenOutfolder = false;
  } SavePanoParams;
  struct HotspotGroup {
    wxString HotspotIconImagePath;
    wxString PopupImagePath;
    wxString LinkURLPath;
  } Hotspot;
  bool UserAutoLogin = false;
  struct LittlePlanetGroup {
    bool Showtip = true;
    bool IsMinus90 = true;
  } LittlePlanet;
  struct AccelerationGroup {
    bool PreferUsingGPU = true;
  } Acceleration;
  struct MapGroup {
    int ZoomLevel = 14;
    int ShowType = 0;
  } Map;

  // The last publish settings; their web link is the maker's company web site.
  PublishParam LastPublishParam;
  // Viewer presets of the publish settings, nine values each: pan minimum, initial, maximum,
  // tilt minimum, initial, maximum, field of view minimum, initial, maximum.
  std::vector<double> SphereViewParams;
  std::vector<double> SingleEyeViewParams;
  std::vector<double> CylinderViewParams;

  BuiltInSettings BuiltIn;

 private:
  Configuration();
  virtual ~Configuration();
  Configuration(const Configuration&) = delete;
  Configuration& operator=(const Configuration&) = delete;

  void WriteTree();
  bool WriteFile();
  void KeepDamagedFile(const wxString& path);

  VQ::Xml::XmlNodePtr tree_;
};

// The preset text "%d,%d,...": nine values, each truncated toward zero.
wxString ViewPresetText(const std::vector<double>& values);
// The values of a preset text: split at ",", an empty token between commas kept, none after a
// trailing comma; a token that is not a number counts as 0.
std::vector<double> ParseViewPreset(const wxString& text);
