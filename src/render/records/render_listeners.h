#pragma once
// Progress interfaces that panorama production implements and the render engine, the layered
// render and the structure deformation call. The engine only calls them, on its render thread;
// a null listener means no reports and no cancellation. Once IsCancelled has answered true it
// keeps answering true.

namespace zedadudazev {

namespace PanoRender {

class PanoRenderProgressListener {
 public:
  virtual void OnProgress(int percent) = 0;  // 0 to 100
  virtual bool IsCancelled() = 0;
  virtual ~PanoRenderProgressListener() = default;
};

class LayersPanoRenderProgressListener {
 public:
  virtual void OnProgress(int percent) = 0;
  virtual bool IsCancelled() = 0;
  virtual ~LayersPanoRenderProgressListener() = default;
};

}  // namespace PanoRender

namespace createPano {

class createPanoProgressListener {
 public:
  virtual void OnProgress(int percent) = 0;
  virtual bool IsCancelled() = 0;
  virtual ~createPanoProgressListener() = default;
};

}  // namespace createPano

namespace PanoStructDeform {

class SD_Deform_ProgressListener {
 public:
  virtual void OnProgress(unsigned int percent) = 0;
  virtual bool IsCancelled() = 0;
  virtual ~SD_Deform_ProgressListener() = default;
};

class SD_Resample_ProgressListener {
 public:
  virtual void OnProgress(unsigned int percent) = 0;
  virtual bool IsCancelled() = 0;
  virtual ~SD_Resample_ProgressListener() = default;
};

}  // namespace PanoStructDeform

}  // namespace zedadudazev
