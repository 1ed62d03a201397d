#pragma once
// Records of the project's data model: a photo, its lens description, its optimised camera
// parameters, the viewpoint-corrected photo's shift parameters and the panorama-wide
// parameters. Plain values; copies never follow later changes of the original, except the
// blend-mask lists of CommParam, which copies share. Any thread, one at a time per object;
// a photo's pixel accessors serialise themselves with the image mutex.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vigra/basicimage.hxx>

#include "datamodel/exif_list.h"

class wxImage;
namespace VQ::Util {
template <class T>
class ObjectPtr;
}
namespace VQ::Xml {
class XmlNode;
}
// An element of the project file (project_xml.cpp writes and reads the records).
using ProjectXmlNode = VQ::Util::ObjectPtr<VQ::Xml::XmlNode>;

// True when the two paths name the same photo: same length and equal ignoring letter case.
bool SameFileName(const std::string& a, const std::string& b);

// Lens description of a photo; the circle is in shown pixels (after orientation).
struct ImageInfo {
  int32_t Type = 0;  // 0 circular fisheye, 1 drum fisheye, 2 full-frame fisheye, 3 normal
  double HFov = 0;
  double VFov = 0;
  int32_t Center_X = 0;
  int32_t Center_Y = 0;
  int32_t Radius = 0;

  // The "ImageInfo" element: Type, HFov, VFov, Center_X, Center_Y, Radius.
  void WriteXml(const ProjectXmlNode& element) const;
  void ReadXml(const ProjectXmlNode& element);

  // Keeps the circle within what the lens type allows on a photo shown at width x height:
  // a circular fisheye's circle inside the photo (radius between 2/5 and all of half the
  // shorter side), a drum fisheye's radius between half the shorter side and half the
  // diagonal; other types have no circle (all 0). Fields of view and type never change.
  void Clamp(int32_t width, int32_t height);
};

// Rectangle x, y, width, height; empty when width or height is not positive.
struct ImageRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  // Left and top inclusive, right and bottom exclusive.
  bool Contains(int32_t px, int32_t py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  // The common part; all 0 when the two do not overlap.
  ImageRect Intersect(const ImageRect& other) const;
};

// One photo of the project. A default record is the empty record (empty FileName, numbers 0,
// flags false, no Exif entries) that lookups return when they find nothing. The pixels are not
// part of the record: the accessors fetch them from the image pool under the image mutex and
// hand them out in shown orientation (8-bit RGB pictures, with alpha for the masked ones).
struct SourceImage {
  std::string FileName;  // full path, the photo's identity
  int32_t BitDepth = 0;
  ExifList Exif;
  bool Enable = false;
  bool Shift = false;
  int32_t Orientation = 0;  // 1..8 in a record built from a path (orientation.h)
  ImageRect Rect;           // the stored, unturned pixels
  ImageInfo Info;

  SourceImage() = default;
  // Registers the photo in the image pool (size, bit depth, Exif entries; no pixels) and
  // describes it: Orientation 1, enabled. An empty path, or a photo the pool cannot read,
  // gives the empty record; never throws.
  explicit SourceImage(const std::string& path);

  // Shown size: Rect's size, exchanged for orientations outside 1..4.
  int32_t ShownWidth() const;
  int32_t ShownHeight() const;
  // The shown rectangle (0, 0, shown width, shown height).
  ImageRect GetRect() const;
  // Where the photo's content lies in shown pixels: the whole photo, for circular and drum
  // fisheyes cut to the square around the image circle (an empty cut keeps its corner).
  ImageRect GetValidRect() const;
  // A quarter turn of the shown picture: Orientation, and the circle centre of a circular or
  // drum fisheye. Match points and features are the model's business.
  void Rotate(bool clockwise);

  // The whole photo; empty when the pool does not hold it.
  wxImage GetImage() const;
  // The shown rectangle `r` (inside the photo) of the photo.
  wxImage GetImageRegion(const ImageRect& r) const;
  // The thumbnail: fitted into 150 x 150 when either value is 0 or less, else the stored
  // thumbnail scaled to exactly width x height before it is turned.
  wxImage GetThumbnail(int width, int height) const;
  // True when the pool holds the photo and it has a mask file.
  bool HasMask() const;
  // The mask file's picture with its alpha; empty without mask file.
  wxImage GetMaskedImage() const;
  wxImage GetMaskedImageRegion(const ImageRect& r) const;
  // Writes `picture` (with alpha; none counts as opaque) with its top-left corner at the
  // shown position (x, y) into the mask file, which is made zero-filled on first use.
  void SetMask(const wxImage& picture, int x, int y) const;
  // Deletes the mask file.
  void ClearMask() const;

  // The "Image" element: the photo reference (ArchiveRelative, FileName; bare name when the
  // photo lies in `project_folder`, which has no trailing '/'), Enable, Shift, Orientation and
  // the ImageInfo child.
  void WriteXml(const ProjectXmlNode& element, const std::string& project_folder) const;
  // False, the record unchanged, when the photo file does not exist (a relative reference
  // that is not a bare file name counts as missing). Otherwise registers the photo in the
  // image pool and becomes its record, the lens clamped to its shown size.
  bool ReadXml(const ProjectXmlNode& element, const std::string& project_folder);
};

// Optimised camera parameters of one photo (attribute names of the project file).
struct ImageParam {
  double Pitch = 0;
  double Yaw = 0;
  double Roll = 0;
  double Hfov = 0;
  double Alpha = 0;
  double Beta = 0;
  double Gamma = 0;
  double Shift_X = 0;
  double Shift_Y = 0;
  double Shear_X = 0;
  double Shear_Y = 0;
  int32_t Src_Type = 0;
  double Center_X = 0;
  double Center_Y = 0;
  double Radius = 0;
  bool B_Use_Mask = false;
  int32_t Width = 0;
  int32_t Height = 0;
  bool Tilt = false;
  bool Trans = false;
  double Tilt_X = 0;
  double Tilt_Y = 0;
  double Tilt_Z = 0;
  double Tilt_Scale = 0;
  double Trans_X = 0;
  double Trans_Y = 0;
  double Trans_Z = 0;
  bool expos_correct = false;
  bool expos_correct_valid = false;
  bool expos_use_exif = false;
  int32_t expos_correct_ref_idx = -1;
  bool expos_correct_avg_ref = false;
  double gain_R = 1.0;
  double gain_G = 1.0;
  double gain_B = 1.0;

  // The 35 attributes Yaw ... gain_B, in the file's order.
  void WriteXml(const ProjectXmlNode& element) const;
  void ReadXml(const ProjectXmlNode& element);
};

// The current parameters of a project file: attributes Yaw ... Trans_Z only (the exposure
// members keep what `param` holds).
void ReadCurrentImageParam(const ProjectXmlNode& element, ImageParam& param);

// Shift parameters of the viewpoint-corrected photo: source, destination and final solve.
struct ShiftParam {
  int32_t src_img_type = -1;
  float src_opt_hfov = 0;
  float src_opt_y = 0;
  float src_opt_p = 0;
  float src_opt_r = 0;
  float src_opt_a = 0;
  float src_opt_b = 0;
  float src_opt_c = 0;
  float src_opt_d = 0;
  float src_opt_e = 0;
  float src_opt_tilt_x = 0;
  float src_opt_tilt_y = 0;
  float src_opt_tilt_z = 0;
  float src_opt_tilt_s = 0;
  float src_opt_trans_x = 0;
  float src_opt_trans_y = 0;
  float src_opt_trans_z = 0;
  int32_t dst_opt_pano_w = 0;
  int32_t dst_opt_pano_h = 0;
  int32_t dst_img_w = 0;
  int32_t dst_img_h = 0;
  float dst_opt_hfov = 0;
  float dst_opt_y = 0;
  float dst_opt_p = 0;
  float dst_opt_r = 0;
  float dst_opt_a = 0;
  float dst_opt_b = 0;
  float dst_opt_c = 0;
  float dst_opt_d = 0;
  float dst_opt_e = 0;
  float fin_opt_y = 0;
  float fin_opt_p = 0;
  float fin_opt_r = 0;

  // The 33 attributes src_img_type ... fin_opt_r; absent ones read as 0.
  void WriteXml(const ProjectXmlNode& element) const;
  void ReadXml(const ProjectXmlNode& element);
};

using BlendMask8List = std::vector<vigra::BasicImage<vigra::UInt8>>;
using BlendMask16List = std::vector<vigra::BasicImage<vigra::UInt16>>;

// Panorama-wide parameters. Copies share the two blend-mask lists.
struct CommParam {
  int32_t BitDepth = 0;  // blend-mask list in force: 0 none, 8 Masks8, 16 Masks16
  std::shared_ptr<BlendMask8List> Masks8;
  std::shared_ptr<BlendMask16List> Masks16;
  int32_t IgnoreMasks = 0;
  double sph_pano_hfov_left = 0;
  double sph_pano_hfov_right = 360;
  double sph_pano_vfov_top = 0;
  double sph_pano_vfov_bottom = 180;
  double sph_roi_hfov = 360;
  bool bOriginal_opt = true;
  int32_t OptimizerSetting = -1;  // viewpoint-correction photo index; not stored in the file

  // Blend-mask files 0.tiff, 1.tiff, ... of the list in force (BitDepth 8 or 16) into an
  // existing folder. The image library's errors (an empty mask among them) reach the caller.
  void SaveBlendMasks(const std::string& folder) const;
  // Reads 0.tiff, 1.tiff, ... until a number is missing, into a new list of the depth of
  // 0.tiff (unsigned 8-bit: Masks8, else Masks16); nothing unless 0.tiff exists. Other
  // holders of the old list keep it.
  void LoadBlendMasks(const std::string& folder);

  // The six attributes sph_pano_hfov_left ... bOriginal_opt (masks, BitDepth, IgnoreMasks and
  // OptimizerSetting are not stored).
  void WriteXml(const ProjectXmlNode& element) const;
  void ReadXml(const ProjectXmlNode& element);
};

// A photo reference of the project file, read: the full path, or "" when a relative
// reference is not a bare file name (a separator or "..").
std::string ResolvePhotoReference(bool relative, const std::string& name,
                                  const std::string& project_folder);
