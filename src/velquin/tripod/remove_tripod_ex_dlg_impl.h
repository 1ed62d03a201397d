#pragma once
// Bodies of RemoveTripodExDlg<T> and RemoveTripodJob<T>; included only by the one file per
// pixel type, which first specialises tripod_detail::FaceOps for its type:
//   Resample(source, destination): destination (keeping its size) from the whole source;
//   ToPicture(image, picture): the cached image as a wxImage of 8-bit channels;
//   FromPicture(picture, image): a wxImage into a cached image of the type's range.
#include <wx/bitmap.h>
#include <wx/intl.h>

#include <exception>
#include <memory>

#include "scubicsphere/progress_listener.h"
#include "velquin/events/panel_events.h"
#include "velquin/inpaint/inpaint_exemplar.h"
#include "velquin/tripod/model/tripod_rules.h"
#include "velquin/tripod/photo_oper_ctrl.h"
#include "velquin/tripod/remove_tripod_ex_dlg.h"

namespace velquin {
namespace tripod_detail {

template <class Pixel>
struct FaceOps;

inline wxBitmap BlankPreview(int faceWidth, int faceHeight) {
  const TripodPreviewSize s = PreviewSizeFor(faceWidth, faceHeight);
  return wxBitmap(s.width, s.height);
}

}  // namespace tripod_detail

template <class T>
RemoveTripodExDlg<T>::RemoveTripodExDlg(wxWindow* parent, const T& face)
    : RemoveTripodDlg(parent, tripod_detail::BlankPreview(face.width(), face.height()), wxID_ANY,
                      _("Remove Tripod"), wxDefaultPosition, wxSize(910, 650)),
      workImage_(face),
      originalImage_(face) {}

template <class T>
RemoveTripodExDlg<T>::~RemoveTripodExDlg() {
  // A run still under way would write into this dialog: stop it and wait until it is off.
  if (const std::shared_ptr<IndieCancelToken> run = ActiveRun()) {
    run->Cancel();
    run->WaitFinished();
  }
}

template <class T>
wxImage RemoveTripodExDlg<T>::Preview(const T& image) {
  const wxSize size = GetPreviewSize();
  T small(size.x, size.y, Pixel(0, 0, 0));
  tripod_detail::FaceOps<Pixel>::Resample(image, small);
  wxImage picture;
  tripod_detail::FaceOps<Pixel>::ToPicture(small, picture);
  return picture;
}

template <class T>
wxImage RemoveTripodExDlg<T>::GetCurrentImage() {
  return Preview(workImage_);
}

template <class T>
wxImage RemoveTripodExDlg<T>::GetUneditedImage() {
  return Preview(originalImage_);
}

template <class T>
void RemoveTripodExDlg<T>::ShowWorkingPreview() {
  GetView()->SetBitmap(wxBitmap(GetCurrentImage()));
}

template <class T>
void RemoveTripodExDlg<T>::ResetImage() {
  workImage_ = originalImage_;
  ShowWorkingPreview();
  ClearMarking();
}

template <class T>
void RemoveTripodExDlg<T>::SetWorkImage(const T& image) {
  if (&image != &workImage_) workImage_ = image;
  ShowWorkingPreview();
}

template <class T>
void RemoveTripodExDlg<T>::CopyWorkImage(T& out) const {
  if (&out != &workImage_) out = workImage_;
}

template <class T>
void RemoveTripodExDlg<T>::BuildMask(const wxImage& picture, T& mask) const {
  T drawn;
  tripod_detail::FaceOps<Pixel>::FromPicture(picture, drawn);
  const int w = drawn.width(), h = drawn.height();
  const int W = originalImage_.width(), H = originalImage_.height();
  if (mask.width() != W || mask.height() != H) mask.Resize(W, H, Pixel(0, 0, 0));
  std::vector<int> columns(W);
  for (int j = 0; j < W; ++j) columns[j] = NearestSourceIndex(j, w, W);
  for (int i = 0; i < H; ++i) {
    const int y = NearestSourceIndex(i, h, H);
    for (int j = 0; j < W; ++j) {
      // A pixel reference lasts only until the next access to any cached image.
      const Pixel v = drawn.PixelRef(columns[j], y);
      mask.PixelRef(j, i) = v;
    }
  }
}

template <class T>
void RemoveTripodExDlg<T>::LaunchJob() {
  std::unique_ptr<RemoveTripodJob<T>> job(new RemoveTripodJob<T>(this));
  job->SetOwner(this);
  job->SetParameters(GetPatchSize(), GetAreaSize(), CreateMaskImage());
  if (CreateJobThread(*job) != wxTHREAD_NO_ERROR) throw WXThreadCreatedError();
  BeginRun(job->CancelToken());
  // Detached: from here on the thread deletes itself when its work is done. A created thread
  // that does not start is left alone rather than deleted under its own feet.
  if (job.release()->Run() != wxTHREAD_NO_ERROR) throw WXThreadCreatedError();
}

template <class T>
void RemoveTripodExDlg<T>::RemoveTripod() {
  vqShowTripodProgEvent start;
  start.SetEventObject(this);
  ProcessEvent(start);
  try {
    LaunchJob();
  } catch (const WXThreadCreatedError&) {
    // Nothing runs: the progress window must not keep the application disabled.
    EndRun();
    RemovalEnded(false, _("The tripod removal could not be started: no thread could be created."));
  }
}

template <class T>
void RemoveTripodJob<T>::SetParameters(int patch, int area, const wxImage& maskPicture) {
  patch_ = patch;
  area_ = area;
  // A copy of its own: the picture's data is not shared with the GUI thread.
  maskPicture_ = maskPicture.Copy();
}

template <class T>
bool RemoveTripodJob<T>::Repair() {
  const float scale = TripodInpaintScale(dialog_->WorkImage().height());
  T source;
  T mask;
  source = dialog_->WorkImage();
  dialog_->BuildMask(maskPicture_, mask);
  RemoveTripodProgressCtrl control(this);
  zedadudazev::handler::ProgressLisnerImp listener(&control);
  const TripodInpaintParams<Pixel> params(source, mask, patch_, area_, scale, &listener);
  if (!RunTripodInpainting(params)) return false;
  dialog_->WorkImage() = source;
  return true;
}

template <class T>
wxThread::ExitCode RemoveTripodJob<T>::Entry() {
  std::unique_ptr<vqShowTripodEndEvent> end(new vqShowTripodEndEvent);
  ReportProgress(0, wxString());
  bool ok = false;
  wxString failure;
  try {
    ok = Repair();
  } catch (const std::exception& e) {
    failure = TripodFailureText(e.what(), wxGetTranslation(wxString(e.what(), *wxConvCurrent)),
                                _("Resemblances:"));
  } catch (...) {
    failure = _("Unknown errors!");
  }
  if (ok) {
    // Ahead of the end event: the new picture is in place when the end is handled.
    RemoveTripodExDlg<T>* dialog = dialog_;
    dialog->CallAfter([dialog] { dialog->ShowWorkingPreview(); });
  }
  end->SetInt(ok ? 0 : -1);
  end->SetString(failure);
  if (wxEvtHandler* owner = GetOwner()) owner->QueueEvent(end.release());
  CancelToken()->MarkFinished();
  return 0;
}

}  // namespace velquin

#define VQ_REMOVE_TRIPOD_INSTANTIATE(P)                              \
  template class velquin::RemoveTripodExDlg<vigra::CachedFileImage<P>>; \
  template class velquin::RemoveTripodJob<vigra::CachedFileImage<P>>;
