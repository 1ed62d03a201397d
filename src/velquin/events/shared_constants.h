#pragma once
// Texts every part of the program shares: the file-dialog filters of the image dialogs (the
// image file filters, in their fixed order below; the labels are shown translated) and the
// suffix of converted panoramas.
#include <wx/translation.h>

namespace ImageFileFilters {

inline constexpr char FilterLabelJpeg[] = wxTRANSLATE("JPEG Image Format (*.jpeg;*.jpg)");
inline constexpr char FilterLabelPng[] = wxTRANSLATE("Portable Network Graphics (*.png)");
inline constexpr char FilterLabelTga[] = wxTRANSLATE("Targa Files (*.tga)");
inline constexpr char FilterLabelTiff[] = wxTRANSLATE("Tiff Image Format (*.tiff;*.tif)");
inline constexpr char FilterLabelBmp[] = wxTRANSLATE("Windows Bitmap (*.bmp)");
inline constexpr char FilterLabelRaw[] = wxTRANSLATE("Camera Raw Files");
// A whole label and pattern pair, with its trailing separator.
inline constexpr char FilterGif[] = "Gif Image Format (*.gif)|*.gif|";
inline constexpr char FilterLabelAll[] = wxTRANSLATE("All Image Format");
inline constexpr char FilterPatternJpeg[] = "*.jpeg;*.jpg";
inline constexpr char FilterPatternPng[] = "*.png";
inline constexpr char FilterPatternTga[] = "*.tga";
// One extension, although the label names two.
inline constexpr char FilterPatternTiff[] = "*.tif";
inline constexpr char FilterPatternBmp[] = "*.bmp";
inline constexpr char FilterPatternRaw[] = "*.NEF;*.CRW;*.CR2;*.ARW;*.ORF;*.dng";
inline constexpr char FilterPatternGif[] = "*.gif";
inline constexpr char FilterPatternAll[] =
    "*.jpeg;*.jpg;*.png;*.tga;*.tiff;*.tif;*.bmp;*.NEF;*.CRW;*.CR2;*.ARW;*.ORF;*.dng";
inline constexpr char FilterPatternAllNoRaw[] = "*.jpeg;*.jpg;*.png;*.tga;*.tiff;*.tif;*.bmp";

// The seventeen texts in their fixed order.
inline constexpr const char* kInOrder[17] = {
    FilterLabelJpeg,   FilterLabelPng,    FilterLabelTga,    FilterLabelTiff,  FilterLabelBmp,
    FilterLabelRaw,    FilterGif,         FilterLabelAll,    FilterPatternJpeg, FilterPatternPng,
    FilterPatternTga,  FilterPatternTiff, FilterPatternBmp,  FilterPatternRaw, FilterPatternGif,
    FilterPatternAll,  FilterPatternAllNoRaw};

}  // namespace ImageFileFilters

// Appended to the names of the files the batch layout conversion writes.
inline constexpr char ConvertSuffix[] = "_stconv";
