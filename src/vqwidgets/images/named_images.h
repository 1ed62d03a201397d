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

// The control-button property panels (masked): the 32 x 32 headings of the print, e-mail, help
// and sound buttons (a printer, an envelope, a question mark in a circle, a play triangle);
// 16 x 16 pictures of a button at rest, under the pointer and pressed; the hint style button.
// The hint style dialog's letters (16 x 16, masked): a plain A, a bold B and a slanted I.
inline constexpr const char kImageHeadingPrint[] = "heading_print";
inline constexpr const char kImageHeadingEmail[] = "heading_email";
inline constexpr const char kImageHeadingHelp[] = "heading_help";
inline constexpr const char kImageHeadingSound[] = "heading_sound";
inline constexpr const char kImageStateNormal[] = "button_state_normal";
inline constexpr const char kImageStateOver[] = "button_state_over";
inline constexpr const char kImageStateDown[] = "button_state_down";
inline constexpr const char kImageHintStyle[] = "hint_style";
inline constexpr const char kImageHintLetter[] = "hint_letter_a";
inline constexpr const char kImageHintBold[] = "hint_bold";
inline constexpr const char kImageHintItalic[] = "hint_italic";

// The teal key colour of masked pictures.
inline constexpr unsigned char kMaskRed = 0, kMaskGreen = 128, kMaskBlue = 128;

bool HasNamedImage(const wxString& name);
// An invalid image (and an error logged) for an unknown name.
wxImage NamedImage(const wxString& name);
wxBitmap NamedBitmap(const wxString& name);
std::vector<wxString> NamedImageNames();

}  // namespace VQ::Widgets
