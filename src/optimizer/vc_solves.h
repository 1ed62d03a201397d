#pragma once
// The solves of the viewpoint correction: each writes an optimiser script in which only the
// viewpoint-correction image (and, in the local stages, one partner image) has variables,
// keeps it as a file in the work folder, reads it back, solves it, copies the solved values
// into the parameter set, measures the viewpoint-correction points and returns a verdict.
// The parameter set holds the solved values whatever the verdict.
//
// A script that cannot be written, read back or parsed is not solved: the values stay and the
// solve ends with the failure residual (vc_residual = pano_width).
//
// Threads: the alignment job's; one solve at a time per parameter set.
#include <cstdint>
#include <string>

#include "optimizer/opt_problem.h"

struct OptimizerParams;

// Start line of the viewpoint-correction image.
enum class VcStartLine { kBasic, kFreeLens, kFreeLensPitchDown, kZero, kCurrent, kForced };

// Which terms a verdict asks for (H = pano_height; values of the viewpoint-correction image):
//   R  vc_residual <= 0.02 H     M  vc_mean_error <= 0.03 H     F  vc_residual <= 0.05 H
//   L1 |a|, |b|, |c| <= 1        L2 |d| <= w/4 and |e| <= h/4   S  tilt scale <= 2000
//   penalty: with every other term holding, vc_free_pose 1 and tilt scale > 2000 turn the
//            verdict false and vc_residual into H
enum VcTerm : uint32_t {
  kVcR = 1u << 0,
  kVcM = 1u << 1,
  kVcF = 1u << 2,
  kVcL1 = 1u << 3,
  kVcL2 = 1u << 4,
  kVcS = 1u << 5,
  kVcL1OrL2 = 1u << 6,  // either lens term suffices
  kVcPenalty = 1u << 7,
  kVcAlways = 1u << 8,  // always true
};

enum class VcTarget { kUnchanged, kZero, kFromPartner };

// One member of the family.
struct VcSolveSpec {
  const char* name;
  const char* file;  // debug file in the work folder
  VcStartLine start;
  // Keys of the viewpoint-correction image on the optimisation line, each followed by its
  // index and a blank ("TiS" last writes one more blank after it).
  const char* keys;
  bool partner;  // the partner's y p r join the line (local stages)
  uint32_t verdict;
  VcTarget target;
  bool forced;  // read-back without tilt and translation
};

// The table of the twelve solves.
extern const VcSolveSpec kSolveVcBasicGlobal;
extern const VcSolveSpec kSolveVcBasicGlobalNoScale;
extern const VcSolveSpec kSolveVcFreeLens;
extern const VcSolveSpec kSolveVcFreeLensPitchDown;
extern const VcSolveSpec kSolveVcLocalNoScale;
extern const VcSolveSpec kSolveVcLocalScale;
extern const VcSolveSpec kSolveVcLocalReferenceOnly;
extern const VcSolveSpec kSolveVcGlobalNoScale;
extern const VcSolveSpec kSolveVcGlobalScale;
extern const VcSolveSpec kSolveVcGlobalMixed;
extern const VcSolveSpec kSolveVcNoScale;
extern const VcSolveSpec kSolveVcForced;

// The script of a solve (sets P.script_format). False with "no valid img type" for an image
// type outside 0..3; `script` then holds only the panorama line.
bool BuildVcScript(OptimizerParams& P, const VcSolveSpec& spec, const std::string& cp_block,
                   float factor, float start_pitch, int32_t partner, std::string& script);

// The verdict of the measured values in P (applies the penalty to P.vc_residual).
bool EvaluateVcVerdict(OptimizerParams& P, uint32_t terms);

// One solve of the family on `problem` (empty; the caller releases it).
bool RunVcSolve(OptProblem& problem, OptimizerParams& P, const std::string& cp_block,
                const VcSolveSpec& spec, float factor, float start_pitch, int32_t partner);

// Sets the failure residual of a solve that could not run.
void SetVcFailureResidual(OptimizerParams& P);

// The members by name.
bool SolveVcBasicGlobal(OptProblem& problem, OptimizerParams& P, const std::string& cp_block,
                        float factor, float start_pitch);
bool SolveVcBasicGlobalNoScale(OptProblem& problem, OptimizerParams& P,
                               const std::string& cp_block, float factor, float start_pitch);
bool SolveVcFreeLens(OptProblem& problem, OptimizerParams& P, const std::string& cp_block,
                     float factor);
bool SolveVcFreeLensPitchDown(OptProblem& problem, OptimizerParams& P,
                              const std::string& cp_block, float factor);
bool SolveVcLocalNoScale(OptProblem& problem, OptimizerParams& P, const std::string& cp_block,
                         int32_t partner);
bool SolveVcLocalScale(OptProblem& problem, OptimizerParams& P, const std::string& cp_block,
                       int32_t partner);
bool SolveVcLocalReferenceOnly(OptProblem& problem, OptimizerParams& P,
                               const std::string& cp_block);
bool SolveVcGlobalNoScale(OptProblem& problem, OptimizerParams& P, const std::string& cp_block);
bool SolveVcGlobalScale(OptProblem& problem, OptimizerParams& P, const std::string& cp_block);
bool SolveVcGlobalMixed(OptProblem& problem, OptimizerParams& P, const std::string& cp_block);
bool SolveVcNoScale(OptProblem& problem, OptimizerParams& P, const std::string& cp_block);
bool SolveVcForced(OptProblem& problem, OptimizerParams& P, const std::string& cp_block);
