#pragma once
// The block moves of the batch layout conversion. Each reads its input(s) into out-of-core
// RGB images of the task's depth (Sample: unsigned char, unsigned short or unsigned int),
// moves whole blocks or columns (nothing is resampled), writes three-band RGB outputs (reduced
// to 8 bits for "jpg" and "bmp", JPEG quality from the job, 300 dpi), gives every output its
// source's converted Exif block, and reports progress through the job. Failures throw
// std::runtime_error with the task's reason; a cancel throws the job's CancelException.
//
// Threads: the job's executer thread.
#include <vector>

#include <wx/string.h>

namespace velquin {

class StandardizationJob;
struct StandardizationSettings;

template <class Sample>
void Cubic61ToCubeFaces(StandardizationJob& job, const wxString& input, const wxString& output,
                        const StandardizationSettings& settings, int task, int bits);
template <class Sample>
void Cubic16ToCubic61(StandardizationJob& job, const wxString& input, const wxString& output,
                      const StandardizationSettings& settings, int task, int bits);
template <class Sample>
void CubeFacesToCubic61(StandardizationJob& job, const std::vector<wxString>& faces,
                        const wxString& output, const StandardizationSettings& settings,
                        int task, int bits);
template <class Sample>
void Sphere11ToSphere21(StandardizationJob& job, const wxString& input, const wxString& output,
                        const StandardizationSettings& settings, int task, int bits);
template <class Sample>
void Sphere21ToSphere11(StandardizationJob& job, const wxString& input, const wxString& output,
                        const StandardizationSettings& settings, int task, int bits);

// "jpg" or "bmp" ignoring case: outputs written at 8 bits.
bool ReducesTo8Bits(const wxString& extension);

#define VQ_LAYOUT_EXTERN(S)                                                                   \
  extern template void Cubic61ToCubeFaces<S>(StandardizationJob&, const wxString&,             \
                                             const wxString&, const StandardizationSettings&,  \
                                             int, int);                                        \
  extern template void Cubic16ToCubic61<S>(StandardizationJob&, const wxString&,               \
                                           const wxString&, const StandardizationSettings&,    \
                                           int, int);                                          \
  extern template void CubeFacesToCubic61<S>(StandardizationJob&, const std::vector<wxString>&, \
                                             const wxString&, const StandardizationSettings&,  \
                                             int, int);                                        \
  extern template void Sphere11ToSphere21<S>(StandardizationJob&, const wxString&,             \
                                             const wxString&, const StandardizationSettings&,  \
                                             int, int);                                        \
  extern template void Sphere21ToSphere11<S>(StandardizationJob&, const wxString&,             \
                                             const wxString&, const StandardizationSettings&,  \
                                             int, int);
VQ_LAYOUT_EXTERN(unsigned char)
VQ_LAYOUT_EXTERN(unsigned short)
VQ_LAYOUT_EXTERN(unsigned int)
#undef VQ_LAYOUT_EXTERN

}  // namespace velquin
