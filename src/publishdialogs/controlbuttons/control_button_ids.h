#pragma once
// Window ids and names of the control-button property panels and their selector; never
// renumbered (the dialog and tests find the controls by them).
namespace CtrlBtnIds {

// Static texts and pictures.
inline constexpr int kStatic = 5105;

// The shared controls of every button panel.
inline constexpr int kPosX = 6399;
inline constexpr int kPosY = 6400;
inline constexpr int kNormalImage = 6401;
inline constexpr int kBrowseNormal = 6402;
inline constexpr int kBrowseOver = 6403;
inline constexpr int kBrowseDown = 6404;
inline constexpr int kHintStyle = 6405;
inline constexpr int kAnchor = 6406;
inline constexpr int kOverPicture = 6807;
inline constexpr int kOverImage = 6808;
inline constexpr int kHintText = 6809;
inline constexpr int kNormalPicture = 6810;
inline constexpr int kDownPicture = 6811;
inline constexpr int kDownImage = 6812;

// The e-mail panel's address and the help panel's source file, with its browse button.
inline constexpr int kEmailAddress = 6813;
inline constexpr int kSourceFile = 6813;
inline constexpr int kBrowseSource = 6814;

// The sound panel's clicked state.
inline constexpr int kClickedNormalPicture = 6813;
inline constexpr int kClickedNormalImage = 6814;
inline constexpr int kBrowseClickedNormal = 6815;
inline constexpr int kClickedOverPicture = 6816;
inline constexpr int kClickedOverImage = 6817;
inline constexpr int kBrowseClickedOver = 6818;
inline constexpr int kClickedDownPicture = 6819;
inline constexpr int kClickedDownImage = 6820;
inline constexpr int kBrowseClickedDown = 6821;
inline constexpr int kClickedHintText = 6822;
inline constexpr int kClickedHintStyle = 6823;

// The map panel's key, its button to the map settings dialog, and the map window's place.
inline constexpr int kMapApiKey = 6813;
inline constexpr int kMapSettings = 6814;
inline constexpr int kMapWindowLocation = 6815;
inline constexpr int kMapWindowWidth = 6816;
inline constexpr int kMapWindowHeight = 6817;

inline constexpr const char kAnchorSelectorName[] = "TicTacToeMIDletCtrl";
inline constexpr const char kPanelName[] = "panel";
inline constexpr const char kDialogName[] = "dialog";

// The components of the viewer, as the dialog, its canvas and the panels number them.
inline constexpr int kToolbarComponent = 0;
inline constexpr int kPrintComponent = 1;
inline constexpr int kEmailComponent = 2;
inline constexpr int kHelpComponent = 3;
inline constexpr int kSoundComponent = 4;
inline constexpr int kMapComponent = 5;

}  // namespace CtrlBtnIds
