#pragma once
// What align_photos and stitch_photos check before any work: the command line (each mistake
// named with its argument and the reason) and the output path (folder present and writable,
// room for the file). Their output files appear whole or not at all (VQ::Platform::
// ReplacingFile).
//
// Threads: the program's main thread.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vqbench {

struct ProgramOptions {
  int lens_type = 3;  // --lens: normal and wide 3, circular 0, drum 1, fullframe 2
  int width = 4000;   // --width (stitch_photos): even, 40 .. 200000; with --faces from 80
  int bits = 8;       // --bits (stitch_photos): 8 or 16
  int seam_mode = -1;  // --seam-mode (stitch_photos): 0, 1 or 2; -1 the parameter set's own
  int mode = -1;       // --mode (stitch_photos): forced render mode 0..3; -1 the memory plan's
  int cache_mb = 0;    // --cache-mb (stitch_photos): cached-image budget in MiB; 0 the default
  int mem_limit_mb = 0;  // --mem-limit-mb (stitch_photos): the memory the run plans from; 0 none
  int blend_mode = -1;  // --blend (stitch_photos): multiband 0, feather 1; -1 the parameter set's
  bool layers = false;  // --layers (stitch_photos): one layer per photo, then the layered blend
  bool gpu = false;     // --gpu (stitch_photos): render on the first usable OpenCL device
  bool faces = false;   // --faces (stitch_photos): six cube faces of W/4 instead of the sphere
  std::string tiles;    // --tiles DIR (stitch_photos): also the sphere's multi-resolution tiles
  std::string compression = "LZW";  // --compression (stitch_photos): NONE, LZW, DEFLATE, PACKBITS
  int busy = 0;         // --busy: spinning processes alongside the run, 0 .. 4096
  std::string out;    // --out (required by stitch_photos)
  std::vector<std::string> photos;
};

// Parses the arguments of align_photos (`stitch` false: --lens, --out, --busy) or stitch_photos
// (`stitch` true: also --width, --bits, --seam-mode, --mode, --cache-mb, --mem-limit-mb, --blend,
// --layers, --gpu, --compression, --faces and --tiles, and --out is required). False with
// `error` naming the argument and what is wrong with it.
bool ParseProgramOptions(int argc, char** argv, bool stitch, ProgramOptions& options,
                         std::string& error);

// Whether a file of about `bytes` (0: small) can be written at `path`: its folder exists, is a
// folder, can be written, and has the room; the path is not a folder itself. False with the
// reason.
bool CheckOutputPath(const std::string& path, std::uint64_t bytes, std::string& error);

// "1.5 GiB" style.
std::string FormatBytes(std::uint64_t bytes);

}  // namespace vqbench
