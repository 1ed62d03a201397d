#pragma once
// A panorama file streamed row by row, so that the import never holds more than a few rows of
// a picture that can be larger than the memory: each row goes to the raw cache file and to the
// preview as it is decoded.
//
// Plain TIFF files (strips, interleaved unsigned samples, grey or RGB) are read by libtiff from
// the file descriptor without mapping the file (a mapped file's pages count as the process's
// own memory for as long as the file is open); every other file goes through the image
// library's decoder.
//
// Threads: the calling thread.
#include <functional>
#include <string>

#include <vigra/imageinfo.hxx>
#include <vigra/rgbvalue.hxx>

namespace velquin {

// Calls `row(y, pixels)` for y = 0 .. H-1 with the W pixels of row y; grey goes to all three
// channels, a fourth (alpha) band is dropped. T must be the file's own sample type (unsigned
// char, short or int for "UINT8", "UINT16", "UINT32"). Throws std::runtime_error ("bit error",
// "bands num error", "read file error", the image library's own texts).
template <class T>
void ReadPanoRows(const std::string& path, const vigra::ImageImportInfo& info,
                  const std::function<void(int, const vigra::RGBValue<T>*)>& row);

extern template void ReadPanoRows<unsigned char>(
    const std::string&, const vigra::ImageImportInfo&,
    const std::function<void(int, const vigra::RGBValue<unsigned char>*)>&);
extern template void ReadPanoRows<unsigned short>(
    const std::string&, const vigra::ImageImportInfo&,
    const std::function<void(int, const vigra::RGBValue<unsigned short>*)>&);
extern template void ReadPanoRows<unsigned int>(
    const std::string&, const vigra::ImageImportInfo&,
    const std::function<void(int, const vigra::RGBValue<unsigned int>*)>&);

}  // namespace velquin
