#pragma once
// Command and window identifiers of the main frame; never renumbered (views, tests and the
// command routing rely on them). The 5000-range commands are the GUI library's standard ones
// (open 5000, close 5001, save 5003, save as 5004, exit 5006, about 5014).
namespace velquin::FrameIds {

inline constexpr int kImportSourceImages = 6000;
inline constexpr int kImportPanoramicImage = 6001;
inline constexpr int kImportSamples = 6002;  // source images, starting in the samples folder
inline constexpr int kSystemLanguage = 6004;
inline constexpr int kLanguageMenu = 6005;
inline constexpr int kFirstLanguage = 6006;  // 6006 + position in the installed-language list
inline constexpr int kLastLanguage = 6241;
inline constexpr int kBatchTool = 6242;
inline constexpr int kHdrTool = 6243;
inline constexpr int kAdvancedSettings = 6245;
inline constexpr int kStandardization = 6246;
inline constexpr int kHelpTopics = 6247;
inline constexpr int kWebSite = 6248;
inline constexpr int kCheckForUpdate = 6249;
inline constexpr int kBugReport = 6250;
inline constexpr int kDownloadPage = 6251;
inline constexpr int kTourProductPage = 6252;
inline constexpr int kToolBar = 6256;
inline constexpr int kLoginBadge = 7281;
inline constexpr int kLogoutLink = 7282;

}  // namespace velquin::FrameIds
