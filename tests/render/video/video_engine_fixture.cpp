/*
 * Puts counting wrappers in front of five OpenCL entry points while an EventLedger lives. The
 * constructor resets the counters, saves the current function table in real_ and installs a
 * modified copy through scope_; each wrapper forwards to real_ and counts only successes. The
 * wrappers are plain function pointers without an object, so all they use is static, and two
 * ledgers must not overlap in lifetime.
 */
#include "tests/render/video/video_engine_fixture.h"

namespace VQ::Test::Video {

EventLedger::EventLedger() {
  created_ = retained_ = released_ = 0;
  failAfter_ = -1;
  real_ = VQ::Ocl::Cl();
  VQ::Ocl::ClApi api = real_;
  api.EnqueueNDRangeKernel = &Kernel;
  api.EnqueueWriteBuffer = &Write;
  api.EnqueueReadBuffer = &Read;
  api.RetainEvent = &Retain;
  api.ReleaseEvent = &ReleaseEv;
  scope_ = std::make_unique<VQ::Ocl::ScopedClApi>(api);
}

EventLedger::~EventLedger() = default;

cl_int EventLedger::Kernel(cl_command_queue q, cl_kernel k, cl_uint dim, const size_t* offset,
                           const size_t* global, const size_t* local, cl_uint n,
                           const cl_event* wait, cl_event* event) {
  // The countdown runs through 0 to -1, so one run fails: after FailKernelAfter(3) three runs
  // pass, the fourth returns the error without reaching real_, and later ones pass again.
  if (failAfter_ >= 0 && failAfter_-- == 0) return CL_OUT_OF_RESOURCES;
  const cl_int err = real_.EnqueueNDRangeKernel(q, k, dim, offset, global, local, n, wait, event);
  if (err == CL_SUCCESS && event) ++created_;
  return err;
}

cl_int EventLedger::Write(cl_command_queue q, cl_mem m, cl_bool blocking, size_t offset,
                          size_t size, const void* host, cl_uint n, const cl_event* wait,
                          cl_event* event) {
  const cl_int err = real_.EnqueueWriteBuffer(q, m, blocking, offset, size, host, n, wait, event);
  if (err == CL_SUCCESS && event) ++created_;
  return err;
}

cl_int EventLedger::Read(cl_command_queue q, cl_mem m, cl_bool blocking, size_t offset,
                         size_t size, void* host, cl_uint n, const cl_event* wait,
                         cl_event* event) {
  const cl_int err = real_.EnqueueReadBuffer(q, m, blocking, offset, size, host, n, wait, event);
  if (err == CL_SUCCESS && event) ++created_;
  return err;
}

cl_int EventLedger::Retain(cl_event e) {
  const cl_int err = real_.RetainEvent(e);
  if (err == CL_SUCCESS) ++retained_;
  return err;
}

cl_int EventLedger::ReleaseEv(cl_event e) {
  const cl_int err = real_.ReleaseEvent(e);
  if (err == CL_SUCCESS) ++released_;
  return err;
}

}  // namespace VQ::Test::Video
