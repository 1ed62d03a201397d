// The optimiser script parser: the line format every optimiser stage writes and reads back.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "optimizer/script_parser.h"

namespace {
constexpr std::size_t kMaxInput = 1u << 20;
}

void VqFuzzSetUp() {}

std::vector<FuzzSeed> VqFuzzSeeds() {
  // Shared start of the first three seeds: a panorama line and two images, the second taking v and
  // a to e from image 0 through "=".
  const std::string images =
      "p w2000 h1000 f2 v360 u20 n\"JPEG g0 q100\"\n"
      "i w1000 h750 f0 y5.000000 p-1.000000 r2.000000 v60.000000 a0.000000  b-0.010000 c0 d0 e0 "
      "n\"a.jpg\"\n"
      "i w1000 h750 f0 y0 p0 r0 v=0 a=0  b=0 c=0 d=0 e=0\n";
  // The c line in lens.txt names image 2, which exists only because that seed adds a third image.
  // In bad-link.txt the third image links to image 7, past the last one.
  return {
      {"basic.txt", images +
                        "c n0 N1 x10.000000 y20.000000 X30.000000 Y40.000000 t0\n"
                        "v y1 p1 r1 \n"},
      {"lens.txt", images + "i w800 h600 f3 y10 p1 r0.5 v100 a=0 b=0 c=0 d=0 e=0 TiX0.1 TiY0 TiZ0 "
                            "TiS1 TrX0.2 TrY0 TrZ0\n"
                            "c n1 N2 x1 y2 X3 Y4 t0\nv v0 a0 b0 c0 d0 e0 y2 p2 r2 TiX2 TrX2\n"},
      {"bad-link.txt", images + "i w1 h1 v=7\n"},
      {"long-line.txt", "i " + std::string(2000, 'w') + "\n"},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  // A view borrows the input without a copy or a terminating zero, so the parser has to stop at
  // its length.
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  OptProblem problem;
  ParseOptimizerScript(script, problem);
  CountLinesStartingWith(script, 'c');
  return 0;
}
