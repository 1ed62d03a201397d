#pragma once
// The device side of the dehazer, as an interface only: dehazing runs on the CPU (dehaze.h) and
// nothing in the program creates a GPU dehazer. The implementation sets up the basic OpenCL
// engine on an environment it is given; it computes nothing.
//
// Threads: one thread at a time, the one that uses the environment.
class OCLGPUEnv;
struct DehazeState;

namespace zedadudazev::opencl_impls {
class OCLGPUBasicImpls_Engine;
}

namespace zedadudazev::Dehaze {

class GPUDehazer {
 public:
  virtual ~GPUDehazer() {}
  // Prepares the device: true when the engine's kernels could be loaded or built.
  virtual bool Initialize() = 0;
  // The dehaze run on the device; does nothing and reports success.
  virtual bool Process() = 0;
  // Keeps the state the device would work from (borrowed).
  virtual bool SetState(DehazeState* state) = 0;
};

class GPUDehazer_Impls : public GPUDehazer {
 public:
  // The environment is borrowed and outlives the dehazer.
  explicit GPUDehazer_Impls(OCLGPUEnv* env);
  // Releases and deletes the engine.
  ~GPUDehazer_Impls() override;
  GPUDehazer_Impls(const GPUDehazer_Impls&) = delete;
  GPUDehazer_Impls& operator=(const GPUDehazer_Impls&) = delete;

  // Creates the engine (a second call replaces the first one), initialises it with the
  // environment and builds its kernels.
  bool Initialize() override;
  bool Process() override;
  bool SetState(DehazeState* state) override;

  const zedadudazev::opencl_impls::OCLGPUBasicImpls_Engine* engine() const { return engine_; }
  DehazeState* state() const { return state_; }

 private:
  void ReleaseEngine();

  OCLGPUEnv* env_;
  zedadudazev::opencl_impls::OCLGPUBasicImpls_Engine* engine_ = nullptr;
  DehazeState* state_ = nullptr;
};

}  // namespace zedadudazev::Dehaze
