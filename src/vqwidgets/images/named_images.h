#pragma once
// Pictures compiled into the program (PNG data made at build time), looked up by name.
// Pictures drawn on the teal key colour (0, 128, 128) come back with that colour masked out.
// GUI thread only (the image handlers are registered on first use).
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

#include <vector>

namespace VQ::Widgets {

// The fold icons of the fold panel bars (16 x 16, masked): pointing down while expanded,
// right while collapsed.
inline constexpr const char kImageFoldExpanded[] = "fold_expanded";
inline constexpr const char kImageFoldCollapsed[] = "fold_collapsed";
// The sash splitter's toggle (7 x 63, unmasked): arrow right while the pane is open.
inline constexpr const char kImageSashExpanded[] = "sash_expanded";
inline constexpr const char kImageSashCollapsed[] = "sash_collapsed";
// The older fold panel bar's double chevron (7 x 10, masked).
inline constexpr const char kImageFoldChevron[] = "fold_chevron";
// The zoomable image views: open and grabbing hands (32 x 32, masked), the point view's
// crosshair (15 x 15, masked) and the overview box's caption strip (148 x 15).
inline constexpr const char kImageOpenHand[] = "imageview_open_hand";
inline constexpr const char kImageClosedHand[] = "imageview_closed_hand";
inline constexpr const char kImageCrosshair[] = "imageview_crosshair";
inline constexpr const char kImageCaptionStrip[] = "imageview_caption_strip";
// The panorama drag rotation's cursors (16 x 16, masked): open hand over the image, closed
// hand while turning it.
inline constexpr const char kImageHandNormal[] = "hand_normal";
inline constexpr const char kImageHandDrag[] = "hand_drag";
// The thumbnail grid's check mark of tagged items (10 x 10, masked).
inline constexpr const char kImageThumbnailCheck[] = "thumbnail_check";
// The navigator strip's arrows (20 x 60, unmasked): normal, pressed, hover and disabled looks.
inline constexpr const char kImageNavigatorLeft[] = "navigator_left";
inline constexpr const char kImageNavigatorLeftPressed[] = "navigator_left_pressed";
inline constexpr const char kImageNavigatorLeftHover[] = "navigator_left_hover";
inline constexpr const char kImageNavigatorLeftDisabled[] = "navigator_left_disabled";
inline constexpr const char kImageNavigatorRight[] = "navigator_right";
inline constexpr const char kImageNavigatorRightPressed[] = "navigator_right_pressed";
inline constexpr const char kImageNavigatorRightHover[] = "navigator_right_hover";
inline constexpr const char kImageNavigatorRightDisabled[] = "navigator_right_disabled";
// The little-planet choice's buttons (masked): the planet with the nadir at its centre
// (54 x 40) and with the zenith at its centre (42 x 42).
inline constexpr const char kImageNadirBig[] = "nadir_big";
inline constexpr const char kImageZenithBig[] = "zenith_big";

// The stitch settings panels (16 x 16, masked): the panorama types, the little planet's
// centres and the output folder's browse button; the lens-type dialog's samples (53 x 79).
inline constexpr const char kImagePanoTypeSpherical[] = "pano_type_spherical";
inline constexpr const char kImagePanoTypeCubic[] = "pano_type_cubic";
inline constexpr const char kImagePanoTypeCylindrical[] = "pano_type_cylindrical";
inline constexpr const char kImagePanoTypeLittlePlanet[] = "pano_type_little_planet";
inline constexpr const char kImageNadir[] = "nadir";
inline constexpr const char kImageZenith[] = "zenith";
inline constexpr const char kImageBrowseFolder[] = "browse_folder";
inline constexpr const char kImageBrowseFolderDisabled[] = "browse_folder_disabled";
inline constexpr const char kImageLensCircularFisheye[] = "lens_circular_fisheye";
inline constexpr const char kImageLensDrumFisheye[] = "lens_drum_fisheye";
inline constexpr const char kImageLensFullFrameFisheye[] = "lens_fullframe_fisheye";
inline constexpr const char kImageLensNormal[] = "lens_normal";

// The floating tool panels: the collapse button of their title row (10 x 10, masked); the
// yaw/pitch/roll tool's drag hint (28 x 28, masked) and reset button (25 x 25, masked).
inline constexpr const char kImageToolCollapse[] = "collapse";
inline constexpr const char kImageYprDrag[] = "ypr_drag";
inline constexpr const char kImageYprReset[] = "ypr_reset";

// The crop circle panel: the arrow pad (14 x 14, masked) moving the circle's centre up, left,
// right and down and making its radius smaller (arrows into a disc) or larger (arrows out of
// it), each with its grey disabled face; the mask brushes (25 x 25, masked) that hide and show
// parts of the photo and the eraser.
inline constexpr const char kImageCropCenterUp[] = "crop_center_up";
inline constexpr const char kImageCropCenterLeft[] = "crop_center_left";
inline constexpr const char kImageCropCenterRight[] = "crop_center_right";
inline constexpr const char kImageCropCenterDown[] = "crop_center_down";
inline constexpr const char kImageCropRadiusDecrease[] = "crop_radius_decrease";
inline constexpr const char kImageCropRadiusIncrease[] = "crop_radius_increase";
inline constexpr const char kImageCropCenterUpDisabled[] = "crop_center_up_disabled";
inline constexpr const char kImageCropCenterLeftDisabled[] = "crop_center_left_disabled";
inline constexpr const char kImageCropCenterRightDisabled[] = "crop_center_right_disabled";
inline constexpr const char kImageCropCenterDownDisabled[] = "crop_center_down_disabled";
inline constexpr const char kImageCropRadiusDecreaseDisabled[] = "crop_radius_decrease_disabled";
inline constexpr const char kImageCropRadiusIncreaseDisabled[] = "crop_radius_increase_disabled";
inline constexpr const char kImageHideMask[] = "hidemask";
inline constexpr const char kImageShowMask[] = "showmask";
inline constexpr const char kImageEraser[] = "eraser";

// The panorama image panel's tool bar (20 x 20, masked), each as "<name>_normal", "<name>_hover"
// and "<name>_pressed": "plat" (flat view), "immersive", "ypr", "seams", "contrast", "fog",
// "tripod" and "type" (panorama settings).
inline constexpr const char* kPreviewToolPictures[] = {"plat", "immersive", "ypr", "seams",
                                                       "contrast", "fog", "tripod", "type"};

// The control-button property panels (masked): the 32 x 32 headings of the print, e-mail, help,
// sound and map buttons (a printer, an envelope, a question mark in a circle, a play triangle,
// a folded map with a pin);
// 16 x 16 pictures of a button at rest, under the pointer and pressed; the hint style button.
// The hint style dialog's letters (16 x 16, masked): a plain A, a bold B and a slanted I.
inline constexpr const char kImageHeadingPrint[] = "heading_print";
inline constexpr const char kImageHeadingEmail[] = "heading_email";
inline constexpr const char kImageHeadingHelp[] = "heading_help";
inline constexpr const char kImageHeadingSound[] = "heading_sound";
inline constexpr const char kImageHeadingMap[] = "heading_map";
inline constexpr const char kImageStateNormal[] = "button_state_normal";
inline constexpr const char kImageStateOver[] = "button_state_over";
inline constexpr const char kImageStateDown[] = "button_state_down";
inline constexpr const char kImageHintStyle[] = "hint_style";
inline constexpr const char kImageHintLetter[] = "hint_letter_a";
inline constexpr const char kImageHintBold[] = "hint_bold";
inline constexpr const char kImageHintItalic[] = "hint_italic";
// The icon of the publishing dialogs' windows (32 x 32, masked): a panorama strip of hills
// under a sky, in a rounded frame.
inline constexpr const char kImageAppIcon[] = "APPICON";

// The tool-bar panel's and the viewer-size panel's 32 x 32 headings (a tool-bar strip, the
// viewer's screen) and the tool-bar panel's add button (16 x 16); all masked.
inline constexpr const char kImageHeadingToolbar[] = "heading_toolbar";
inline constexpr const char kImageHeadingViewer[] = "heading_viewer";
inline constexpr const char kImageToolbarAdd[] = "toolbar_add";
// The control-button dialog's toggles (16 x 16, masked), one per component, each with a pale
// face for its disabled state ("_disabled" after the name), and its 32 x 32 placing cursors
// (masked; the hot spot is the cross at (4, 4)).
inline constexpr const char* const kImageComponentToggles[6] = {
    "toggle_toolbar", "toggle_print", "toggle_email", "toggle_help", "toggle_sound", "toggle_map"};
inline constexpr const char* const kImageComponentTogglesDisabled[6] = {
    "toggle_toolbar_disabled", "toggle_print_disabled", "toggle_email_disabled",
    "toggle_help_disabled",    "toggle_sound_disabled", "toggle_map_disabled"};
inline constexpr const char* const kImageComponentCursors[6] = {
    "cursor_toolbar", "cursor_print", "cursor_email", "cursor_help", "cursor_sound", "cursor_map"};

// The source images workspace, each with its grey disabled face: the workspace buttons and the
// sort button (20 x 15, masked), the photo commands (16 x 16, masked) with the shift marks
// "vpc_*" and "unvpc_*", the auto match toggle (14 x 15, masked); the match-point panel's
// overview toggles and delete button (14 x 14, masked).
inline constexpr const char kImageThumbnailView[] = "thumbnail_view";
inline constexpr const char kImageThumbnailViewDisabled[] = "thumbnail_view_disabled";
inline constexpr const char kImageOriginalView[] = "original_view";
inline constexpr const char kImageOriginalViewDisabled[] = "original_view_disabled";
inline constexpr const char kImageMatchView[] = "match_view";
inline constexpr const char kImageMatchViewDisabled[] = "match_view_disabled";
inline constexpr const char kImageSortImages[] = "sort_images";
inline constexpr const char kImageSortImagesDisabled[] = "sort_images_disabled";
inline constexpr const char kImageDisableImage[] = "disable_image";
inline constexpr const char kImageDisableImageDisabled[] = "disable_image_disabled";
inline constexpr const char kImageEnableImage[] = "enable_image";
inline constexpr const char kImageEnableImageDisabled[] = "enable_image_disabled";
inline constexpr const char kImageAddImages[] = "add_images";
inline constexpr const char kImageAddImagesDisabled[] = "add_images_disabled";
inline constexpr const char kImageRemoveImages[] = "remove_images";
inline constexpr const char kImageRemoveImagesDisabled[] = "remove_images_disabled";
inline constexpr const char kImageRotateCcw[] = "rotate_ccw";
inline constexpr const char kImageRotateCcwDisabled[] = "rotate_ccw_disabled";
inline constexpr const char kImageRotateCw[] = "rotate_cw";
inline constexpr const char kImageRotateCwDisabled[] = "rotate_cw_disabled";
inline constexpr const char kImageShiftNormal[] = "vpc_normal";
inline constexpr const char kImageShiftDisabled[] = "vpc_disable";
inline constexpr const char kImageUnshiftNormal[] = "unvpc_normal";
inline constexpr const char kImageUnshiftDisabled[] = "unvpc_disable";
inline constexpr const char kImageAutoMatch[] = "auto_match";
inline constexpr const char kImageAutoMatchDisabled[] = "auto_match_disabled";
inline constexpr const char kImageOverviewBox[] = "overview_box";
inline constexpr const char kImageOverviewBoxDisabled[] = "overview_box_disabled";
inline constexpr const char kImageStitchTool[] = "stitch0";
inline constexpr const char kImageStitchToolDisabled[] = "stitch3";
// The panorama project's tools (24 x 24, masked, each with its grey disabled face): the
// sphere/cube conversion and the conversion between sphere and little planet.
inline constexpr const char kImageSphereCubeTool[] = "s2c0";
inline constexpr const char kImageSphereCubeToolDisabled[] = "s2c3";
inline constexpr const char kImageLittlePlanetTool[] = "s2L0";
inline constexpr const char kImageLittlePlanetToolDisabled[] = "s2L3";
inline constexpr const char kImageDeletePoints[] = "delete_points";
inline constexpr const char kImageDeletePointsDisabled[] = "delete_points_disabled";
// The GPS panel's settings buttons and the ceiling and floor panel's add and remove buttons.
inline constexpr const char kImageGpsSettings[] = "gps_settings";
inline constexpr const char kImageCeilFloorAdd[] = "ceilfloor_add";
inline constexpr const char kImageCeilFloorAddDisabled[] = "ceilfloor_add_disabled";
inline constexpr const char kImageCeilFloorRemove[] = "ceilfloor_remove";
inline constexpr const char kImageCeilFloorRemoveDisabled[] = "ceilfloor_remove_disabled";

// The teal key colour of masked pictures.
inline constexpr unsigned char kMaskRed = 0, kMaskGreen = 128, kMaskBlue = 128;

bool HasNamedImage(const wxString& name);
// An invalid image (and an error logged) for an unknown name.
wxImage NamedImage(const wxString& name);
wxBitmap NamedBitmap(const wxString& name);
std::vector<wxString> NamedImageNames();

}  // namespace VQ::Widgets
