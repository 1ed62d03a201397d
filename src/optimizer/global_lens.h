#pragma once
// The lens passes that follow the orientation solve: each frees fewer lens values of the
// anchor image (all of v a b c d e; v b d e; v b), solves, and judges the solved lens.
// They change nothing in the parameter set; the result is the solved problem.
//
// Threads: the caller's, and SolveGlobalLensPasses the caller's OpenMP team; one solve at a time
// per problem.
#include <string>

#include "optimizer/opt_problem.h"

struct OptimizerParams;

enum class GlobalLensPass { kAll, kBDE, kB };

// The pass's script: panorama line, image lines (links "=k" to the anchor k, image 0 in the
// alignment, for start values equal to the anchor's), the control-point block unchanged, and
// the optimisation line.
std::string BuildGlobalLensScript(GlobalLensPass pass, const OptProblem& oriented,
                                  const OptimizerParams& params, const std::string& cp_block);

// Builds, parses and solves the pass's script into `out`; true when the solved lens passes
// CheckGlobalLensResult. A script that does not parse is not solved and fails the pass.
bool SolveGlobalLensAll(const OptProblem& oriented, const OptimizerParams& params,
                        const std::string& cp_block, OptProblem& out);
bool SolveGlobalLensBDE(const OptProblem& oriented, const OptimizerParams& params,
                        const std::string& cp_block, OptProblem& out);
bool SolveGlobalLensB(const OptProblem& oriented, const OptimizerParams& params,
                      const std::string& cp_block, OptProblem& out);

// The passes in turn, all, b d e, then b, up to the first whose solved lens passes its check:
// true with that solve in `out`, else false with the last pass's. The first two are solved side
// by side; what the passes print comes in their order, as they are judged.
bool SolveGlobalLensPasses(const OptProblem& oriented, const OptimizerParams& params,
                           const std::string& cp_block, OptProblem& out);

// Plausibility of image 0's solved lens: no fold-over inside the image circle of a
// circular fisheye, shifts below a tenth of the image, coefficients inside their bounds.
bool CheckGlobalLensResult(const OptProblem& solved);
