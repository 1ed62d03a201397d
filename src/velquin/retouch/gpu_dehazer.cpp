/*
 * Manages the lifetime of one OpenCL engine on a borrowed environment; Process computes nothing.
 */
#include "velquin/retouch/gpu_dehazer.h"

#include "oclgpubaseitem/ocl_basic_impls.h"

namespace zedadudazev::Dehaze {

GPUDehazer_Impls::GPUDehazer_Impls(OCLGPUEnv* env) : env_(env) {}

GPUDehazer_Impls::~GPUDehazer_Impls() { ReleaseEngine(); }

// Clearing the pointer lets Initialize and the destructor both call this, with or without an
// engine.
void GPUDehazer_Impls::ReleaseEngine() {
  if (!engine_) return;
  engine_->Release();
  delete engine_;
  engine_ = nullptr;
}

bool GPUDehazer_Impls::Initialize() {
  ReleaseEngine();
  engine_ = new zedadudazev::opencl_impls::OCLGPUBasicImpls_Engine();
  engine_->Init(env_);
  // After a failed build the engine stays until the next Initialize or destruction.
  return engine_->BuildBinaries();
}

bool GPUDehazer_Impls::Process() { return true; }

bool GPUDehazer_Impls::SetState(DehazeState* state) {
  state_ = state;
  return true;
}

}  // namespace zedadudazev::Dehaze
