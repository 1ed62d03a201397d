#pragma once
// Photos for the image-pool and photo-record tests, written by the tests themselves, and an
// independent reference of the orientation codes built from the plain turns and mirrors.
#include <string>

#include <gtest/gtest.h>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>
#include <wx/image.h>

#include "datamodel/records.h"

namespace PoolTest {

using Image8 = vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>;

// Every pixel different from its neighbours and from its turned and mirrored places.
Image8 Pattern(int width, int height);
// A photo rendered from a small synthetic world.
Image8 ScenePhoto(int width, int height);
// PNG (lossless) or JPEG by extension; fails the test when it cannot be written.
void Write(const Image8& image, const std::string& path);
// A one-colour JPEG, quick to write and read at any size.
void WriteFlat(const std::string& path, int width, int height, unsigned char value);

wxImage ToWx(const Image8& image);
// Crop of `image`.
Image8 Crop(const Image8& image, const ImageRect& r);
// The shown picture of stored pixels for an orientation code, made from the documented primitive
// steps (quarter turns, mirrors).
Image8 ReferenceShown(const Image8& stored, int code);

// True when the RGB pixels are equal; the first difference is reported.
::testing::AssertionResult SamePixels(const wxImage& got, const Image8& want);

}  // namespace PoolTest
