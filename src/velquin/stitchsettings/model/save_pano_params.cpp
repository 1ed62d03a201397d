/*
 * Holds the table of output formats and looks entries up by number, any number out of range
 * falling back to kJpegFormat.
 */
#include "velquin/stitchsettings/model/save_pano_params.h"

#include <wx/intl.h>

namespace velquin {
namespace {

// The position is the format number. wxTRANSLATE only marks the text, so it is stored
// untranslated.
const OutputFormat kFormats[kOutputFormatCount] = {
    {wxTRANSLATE("JPEG Image Format (*.jpeg;*.jpg)"), "jpg"},
    {wxTRANSLATE("Photoshop (*.psd)"), "psd"},
    {wxTRANSLATE("Portable Network Graphics (*.png)"), "png"},
    {wxTRANSLATE("Tiff Image Format (*.tiff;*.tif)"), "tif"},
    {wxTRANSLATE("Windows Bitmap (*.bmp)"), "bmp"},
};

}  // namespace

int ValidOutputFormat(int format) {
  return format >= 0 && format < kOutputFormatCount ? format : kJpegFormat;
}

const OutputFormat& OutputFormatAt(int format) { return kFormats[ValidOutputFormat(format)]; }

}  // namespace velquin
