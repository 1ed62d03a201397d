#pragma once
// Pictures between the form windows show (wxImage) and the forms the retouching works on:
// in-memory VIGRA images (RGB bytes, alpha 0 transparent ... 255 opaque) and cached RGB images
// of 8, 16 or 32 bits per channel; and the ceiling/floor patch projections on wxImages (an
// RGB picture with alpha and its placement in the panorama). Kept apart from vq_inpaint so
// that the inpainting stays free of the GUI library.
//
// A wxImage channel value v goes into a channel of maximum M as trunc(v x M / 255 + 0.5). The
// conversions from a wxImage throw std::runtime_error "convert error, bad input wxImage" for an
// image without data, before touching their output; so do the projections for such a patch.
//
// Threads: the caller's; wxImage needs no window and no event loop.
#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"

class wxImage;
class wxPoint;

// The RGB image is resized to the picture's size when it differs and takes its colours.
void WxImageToVigraRGB(const wxImage& image, vigra::BasicImage<vigra::RGBValue<unsigned char>>& rgb);
// As above; the alpha image is sized to the picture and filled with 255, then takes the
// picture's alpha when it has one.
void WxImageToVigraRGBA(const wxImage& image, vigra::BasicImage<vigra::RGBValue<unsigned char>>& rgb,
                        vigra::BasicImage<unsigned char>& alpha);
// The picture is created anew at the image's size, without alpha.
void VigraRGBToWxImage(const vigra::BasicImage<vigra::RGBValue<unsigned char>>& rgb, wxImage& image);

// The cached image is resized (black) when its size differs and takes the scaled colours.
void WxImageToCachedRGB8(const wxImage& image,
                         vigra::CachedFileImage<vigra::RGBValue<unsigned char>>& cached);
void WxImageToCachedRGB16(const wxImage& image,
                          vigra::CachedFileImage<vigra::RGBValue<unsigned short>>& cached);
void WxImageToCachedRGB32(const wxImage& image,
                          vigra::CachedFileImage<vigra::RGBValue<unsigned int>>& cached);

// The band of a W x H spherical panorama that the patch covers (W x n with alpha, placed at
// row 0 for the ceiling, H - n for the floor); the patch's own alpha, or 255 without one.
wxImage CeilFloorPatchToSphereStrip(int width, int height, int angle, const wxImage& patch,
                                    bool ceiling, wxPoint& placement);
// The patch scaled into the ceiling or floor face of a W-wide cube strip (f x g with alpha,
// feathered at the rim when square). Angle 0: an empty picture, placement unchanged.
wxImage CeilFloorPatchToCubeFace(int width, int angle, const wxImage& patch, bool ceiling,
                                 wxPoint& placement);
