#pragma once
// Tripod removal on the full-size floor face of a cube panorama project, held in a cached image
// of 8-, 16- or 32-bit RGB channels (T).
//
// RemoveTripodExDlg<T> is the tripod-removal dialog over such a face: it shows previews of the
// face scaled to at most 1000 x 1000 (each side cut on its own, so the proportions may change)
// and runs each removal as a RemoveTripodJob<T> on a thread of its own. WorkImage starts as a
// copy of the face, takes each successful run (repairs accumulate) and goes back to the face as
// opened on "Reset"; the panorama document writes it back after "&Apply".
//
// RemoveTripodJob<T> copies the working image, enlarges the preview-sized mask to the face by
// nearest pixel, inpaints at scale height / 300 with the dialog's two parameters, and on
// success puts the result into the working image and queues a call that shows it ahead of its
// end event. It releases its cached images before it queues anything, and ends with exactly
// one vqShowTripodEndEvent: 0, or -1 with the failure's text in the interface language.
//
// Threads: the dialog on the GUI thread; the job on its own detached thread, which touches the
// working image only while the progress window keeps the user away from the dialog.
#include <wx/image.h>
#include <wx/thread.h>

#include "cached_file_image/cachedfileimage.h"
#include "velquin/tripod/indie_thread.h"
#include "velquin/tripod/removetripoddlg.h"

namespace velquin {

template <class T>
class RemoveTripodExDlg : public RemoveTripodDlg {
 public:
  typedef typename T::value_type Pixel;
  // Thrown inside the removal start when the job's thread cannot be created.
  class WXThreadCreatedError {};

  // Title "Remove Tripod", 910 x 650; the preview is min(face, 1000) each way.
  RemoveTripodExDlg(wxWindow* parent, const T& face);
  ~RemoveTripodExDlg() override;

  wxImage GetCurrentImage() override;
  wxImage GetUneditedImage() override;
  // Opens the progress window and starts a job; when its thread cannot be created, the window
  // is closed again, the job deleted, the failure shown and the marking cleared.
  void RemoveTripod() override;
  void ResetImage() override;

  void SetWorkImage(const T& image);
  void CopyWorkImage(T& out) const;
  T& WorkImage() { return workImage_; }
  const T& OriginalImage() const { return originalImage_; }

  // The job's side. Enlarges a preview-sized picture (white marks) into `mask`, sized to the
  // face: pixel (j, i) takes the picture's nearest pixel with rounding.
  void BuildMask(const wxImage& picture, T& mask) const;
  // The view shows the working image's preview.
  void ShowWorkingPreview();

 protected:
  // Creates the job's thread with the default stack size.
  virtual wxThreadError CreateJobThread(wxThread& thread) { return thread.Create(); }

 private:
  void LaunchJob();
  wxImage Preview(const T& image);

  T workImage_;
  T originalImage_;
};

template <class T>
class RemoveTripodJob : public IndieThread {
 public:
  typedef typename T::value_type Pixel;

  explicit RemoveTripodJob(RemoveTripodExDlg<T>* dialog) : dialog_(dialog) {}

  // Taken on the GUI thread before the thread starts; the picture is copied.
  void SetParameters(int patch, int area, const wxImage& maskPicture);

 protected:
  ExitCode Entry() override;

 private:
  // The inpainting run; its cached images are gone when it returns.
  bool Repair();

  RemoveTripodExDlg<T>* dialog_;
  int patch_ = 9;
  int area_ = 35;
  wxImage maskPicture_;
};

#define VQ_REMOVE_TRIPOD_EXTERN(P)                                            \
  extern template class RemoveTripodExDlg<vigra::CachedFileImage<P>>;         \
  extern template class RemoveTripodJob<vigra::CachedFileImage<P>>;
VQ_REMOVE_TRIPOD_EXTERN(vigra::RGBValue<unsigned char>)
VQ_REMOVE_TRIPOD_EXTERN(vigra::RGBValue<unsigned short>)
VQ_REMOVE_TRIPOD_EXTERN(vigra::RGBValue<unsigned int>)
#undef VQ_REMOVE_TRIPOD_EXTERN

}  // namespace velquin
