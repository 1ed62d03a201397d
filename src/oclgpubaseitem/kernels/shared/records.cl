// Records of the projection programs, written by the host with exactly this layout
// (little-endian, no padding). GPUProjectParams is the mapping from the panorama to one photo
// (or view); its host twin is 104 bytes with the same offsets.

typedef struct {
  int left;  // inclusive rectangle, full-panorama pixels
  int top;
  int right;
  int bottom;
} ROI;

typedef struct {
  uint crop_width;
  uint crop_height;
  uint full_width;
  uint full_height;
  uint crop_offset_x;
  uint crop_offset_y;
} CropInfo;

typedef struct {
  float fcoefs;  // panorama pixels per radian
  float persp_mat[3][3];
  float radial_coefs[4];
  float radial_threshold;
  float radial_Radius;
  float shear_a;
  float shear_b;
  float shift_x;
  float shift_y;
  float yaw_rotate_pixels;
  float scale_x;
  float scale_y;
  int cvt_flag;
  int pano_type;  // 5 cylindrical and 6 stereographic are mapped to the sphere first
  int img_type;   // 0 and 1 have an image circle, 3 is rectilinear
} GPUProjectParams;

