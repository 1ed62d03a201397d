#pragma once
// The listeners panorama production hands to the render engine, the structure deformation, the
// pano-creation interface and the projection conversions, each forwarding to the job's
// progress control (not owned; null: no reports, never cancelled). Every adapter passes the
// percent it receives to PanoCreatorProgressControl::SetPercent unchanged: the control places
// it in its window.
//
// Threads: as the control; the adapters hold nothing but the pointer.
#include "render/records/render_listeners.h"
#include "scubicsphere/progress_listener.h"
#include "velquin/production/progress_control.h"

namespace velquin {

class PanoRenderProgressListenerImp : public zedadudazev::PanoRender::PanoRenderProgressListener {
 public:
  explicit PanoRenderProgressListenerImp(PanoCreatorProgressControl* control)
      : control_(control) {}
  void OnProgress(int percent) override;
  bool IsCancelled() override;

 private:
  PanoCreatorProgressControl* control_;
};

// The seam adjustment's three interfaces over one control.
class SDProgressListenerImp : public zedadudazev::PanoStructDeform::SD_Deform_ProgressListener,
                              public zedadudazev::PanoStructDeform::SD_Resample_ProgressListener,
                              public zedadudazev::PanoRender::LayersPanoRenderProgressListener {
 public:
  explicit SDProgressListenerImp(PanoCreatorProgressControl* control) : control_(control) {}
  void OnProgress(unsigned int percent) override;  // both deformation interfaces
  void OnProgress(int percent) override;           // the layered render
  bool IsCancelled() override;                     // all three

 private:
  PanoCreatorProgressControl* control_;
};

class CreatePanoProgressListenerImp : public zedadudazev::createPano::createPanoProgressListener {
 public:
  explicit CreatePanoProgressListenerImp(PanoCreatorProgressControl* control)
      : control_(control) {}
  void OnProgress(int percent) override;
  bool IsCancelled() override;

 private:
  PanoCreatorProgressControl* control_;
};

class IProgressListenerImp : public zedadudazev::handler::IProgressListener {
 public:
  explicit IProgressListenerImp(PanoCreatorProgressControl* control) : control_(control) {}
  void OnProgress(int percent) override;
  bool IsCancelled() override;

 private:
  PanoCreatorProgressControl* control_;
};

}  // namespace velquin
