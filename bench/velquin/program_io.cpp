/*
 * Turns a command line into a ProgramOptions and tests an output path. Arguments are taken one by
 * one, each value checked by itself; the rules that tie options together run after the loop, so
 * the order of the options does not matter to them. Both checks stop at the first problem,
 * describe it in the error text and return false, leaving the printing to the caller. Options read
 * before a mistake stay in the struct, so its contents count only after true.
 */
#include "bench/velquin/program_io.h"

#include "bench/velquin/busy_load.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "velquin/production/core/pano_output_spec.h"

namespace vqbench {
namespace {

// The sphere is W x W/2, and its height must reach the render's smallest side.
constexpr int kMinWidth = 2 * velquin::kMinPanoSide;
// Cube faces are W/4 wide.
constexpr int kMinFacesWidth = 4 * velquin::kMinPanoSide;
// At this width the sphere is 200000 x 100000, or 2e10 pixels, so a pixel count needs 64 bits.
constexpr int kMaxWidth = 200000;

// "out/pano.tif" gives "out", "pano.tif" gives "." and "/pano.tif" gives "/", so the result is
// never empty for a path that names a file.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Leaves type as it was when the name is unknown; names are matched case-sensitively.
bool ParseLensName(const std::string& s, int& type) {
  if (s == "normal" || s == "wide") type = 3;
  else if (s == "circular") type = 0;
  else if (s == "drum") type = 1;
  else if (s == "fullframe") type = 2;
  else return false;
  return true;
}

// The whole string must be one decimal number: "40x" stops at the x and fails, and a value too
// large for long fails through errno.
bool ParseInt(const std::string& s, long& v) {
  // Without this test an empty string would pass as 0, since strtol then leaves end on the
  // terminating null.
  if (s.empty()) return false;
  // strtol sets errno on overflow but does not clear it on success, so an older error would spoil
  // the test below.
  errno = 0;
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0';
}

}  // namespace

// 1610612736 bytes give "1.5 GiB" and 536870912 give "512.0 MiB"; a size of a few bytes shows as
// "0.0 MiB".
std::string FormatBytes(std::uint64_t bytes) {
  char buf[64];
  const double gib = static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0);
  if (gib >= 1.0) std::snprintf(buf, sizeof buf, "%.1f GiB", gib);
  else std::snprintf(buf, sizeof buf, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return buf;
}

// When an option is repeated the last value wins, while photos add up in the order given.
bool ParseProgramOptions(int argc, char** argv, bool stitch, ProgramOptions& o,
                         std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (stitch && a == "--layers") {
      o.layers = true;
      continue;
    }
    if (stitch && a == "--gpu") {
      o.gpu = true;
      continue;
    }
    if (stitch && a == "--faces") {
      o.faces = true;
      continue;
    }
    // The stitch options count as known only when stitch is set; otherwise they fall through to
    // the unknown-option error.
    const bool takesValue =
        a == "--lens" || a == "--out" || a == "--busy" ||
        (stitch && (a == "--width" || a == "--bits" || a == "--seam-mode" || a == "--mode" ||
                    a == "--cache-mb" || a == "--mem-limit-mb" || a == "--blend" ||
                    a == "--compression" || a == "--tiles"));
    if (!takesValue) {
      // A lone "-" is taken as a photo name. A photo whose name starts with a dash has to be given
      // with a folder, as in ./-a.tif.
      if (a.size() > 1 && a[0] == '-') {
        error = "unknown option " + a;
        return false;
      }
      o.photos.push_back(a);
      continue;
    }
    if (i + 1 >= argc) {
      error = a + " needs a value";
      return false;
    }
    // The next argument is the value even when it starts with a dash, so --width -5 gets the range
    // message.
    const std::string v = argv[++i];
    // An empty value is shown as "" so that the message still makes visible what was given.
    const std::string shown = a + " " + (v.empty() ? "\"\"" : v) + ": ";
    long n = 0;
    if (a == "--lens") {
      if (!ParseLensName(v, o.lens_type)) {
        error = shown + "not one of normal, wide, circular, drum, fullframe";
        return false;
      }
    } else if (a == "--out") {
      if (v.empty()) {
        error = "--out needs a file path";
        return false;
      }
      o.out = v;
    } else if (a == "--tiles") {
      if (v.empty()) {
        error = "--tiles needs a folder path";
        return false;
      }
      o.tiles = v;
    } else if (a == "--busy") {
      if (!ParseBusyCount(v.c_str(), o.busy)) {
        error = shown + "not a number of processes from 0 to 4096";
        return false;
      }
    } else if (a == "--width") {
      // An equirectangular panorama needs an even width the render takes.
      if (!ParseInt(v, n) || n < kMinWidth || n > kMaxWidth || n % 2 != 0) {
        error = shown + "not an even number from " + std::to_string(kMinWidth) + " to " +
                std::to_string(kMaxWidth);
        return false;
      }
      o.width = static_cast<int>(n);
    } else if (a == "--seam-mode") {
      // A typed -1 is refused because -1 marks the option as not given, which the --layers check
      // below relies on.
      if (!ParseInt(v, n) || n < 0 || n > 2) {
        error = shown + "not 0, 1 or 2";
        return false;
      }
      o.seam_mode = static_cast<int>(n);
    } else if (a == "--mode") {
      if (!ParseInt(v, n) || n < 0 || n > 3) {
        error = shown + "not a render mode 0, 1, 2 or 3";
        return false;
      }
      o.mode = static_cast<int>(n);
    } else if (a == "--cache-mb") {
      // 0 cannot be typed, as it stands for the default; the upper bound also keeps the cast to
      // int exact.
      if (!ParseInt(v, n) || n < 1 || n > (1 << 20)) {
        error = shown + "not a number of MiB from 1 to 1048576";
        return false;
      }
      o.cache_mb = static_cast<int>(n);
    } else if (a == "--mem-limit-mb") {
      if (!ParseInt(v, n) || n < 1 || n > (1 << 20)) {
        error = shown + "not a number of MiB from 1 to 1048576";
        return false;
      }
      o.mem_limit_mb = static_cast<int>(n);
    } else if (a == "--compression") {
      if (v != "NONE" && v != "LZW" && v != "DEFLATE" && v != "PACKBITS") {
        error = shown + "not NONE, LZW, DEFLATE or PACKBITS";
        return false;
      }
      o.compression = v;
    } else if (a == "--blend") {
      if (v == "multiband") {
        o.blend_mode = 0;
      } else if (v == "feather") {
        o.blend_mode = 1;
      } else {
        error = shown + "not multiband or feather";
        return false;
      }
    } else {
      // This last branch serves --bits. Another option added to takesValue needs its own branch
      // above, or its value would be read as a bit depth.
      if (!ParseInt(v, n) || (n != 8 && n != 16)) {
        error = shown + "not 8 or 16";
        return false;
      }
      o.bits = static_cast<int>(n);
    }
  }
  if (stitch && o.out.empty()) {
    error = "--out PANO.tif is missing";
    return false;
  }
  // The cached images live within the limit.
  if (o.mem_limit_mb > 0 && o.cache_mb >= o.mem_limit_mb) {
    // Equal values are refused too: 512 with a limit of 512 fails. Without --cache-mb the value is
    // 0 and passes under any limit.
    error = "--cache-mb " + std::to_string(o.cache_mb) + ": not below --mem-limit-mb " +
            std::to_string(o.mem_limit_mb);
    return false;
  }
  // Options a run would otherwise ignore.
  if (o.layers && o.blend_mode >= 0) {
    // An explicit --blend multiband stores 0 and is refused as well; the default of -1 passes.
    error = "--layers takes no --blend: the layered blend is multi-band over its mosaic masks";
    return false;
  }
  if (o.layers && o.seam_mode >= 0) {
    error = "--layers takes no --seam-mode: the layered blend is multi-band over its mosaic "
            "masks and cuts no seams";
    return false;
  }
  if (o.layers && (o.faces || !o.tiles.empty())) {
    error = std::string("--layers takes no ") + (o.faces ? "--faces" : "--tiles") +
            ": the layered render writes the sphere only";
    return false;
  }
  if (o.faces && o.width < kMinFacesWidth) {
    // A width of 60 passes the general range check but would give faces 15 pixels wide.
    error = "--width " + std::to_string(o.width) + ": below " + std::to_string(kMinFacesWidth) +
            ", the smallest width whose cube faces (W/4) the render takes";
    return false;
  }
  if (o.mode >= 2 && !o.gpu) {
    // The default mode of -1 passes here without --gpu.
    error = "--mode 2 and 3 render on an OpenCL device: add --gpu";
    return false;
  }
  if (o.photos.empty()) {
    error = "no photo given";
    return false;
  }
  return true;
}

// An existing regular file is accepted. A path that cannot be examined is treated as not there,
// and the folder checks decide.
bool CheckOutputPath(const std::string& path, std::uint64_t bytes, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = "is a folder";
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      error = "exists and is not a regular file";
      return false;
    }
  }
  const std::string folder = FolderOf(path);
  if (::stat(folder.c_str(), &st) != 0) {
    error = errno == ENOENT ? "the folder " + folder + " does not exist"
                            : "the folder " + folder + " cannot be used: " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = folder + " is not a folder";
    return false;
  }
  // Creating a file in a folder takes search permission as well as write permission.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    error = "the folder " + folder + " cannot be written: " + std::strerror(errno);
    return false;
  }
  struct statvfs fs {};
  // If the free space cannot be read, the check is skipped and the path accepted.
  if (bytes > 0 && ::statvfs(folder.c_str(), &fs) == 0) {
    // f_bavail counts blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes are 4096000 bytes. The space held by a file already at the path is not added.
    const std::uint64_t free = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    if (free < bytes) {
      error = "needs " + FormatBytes(bytes) + ", the folder " + folder + " has " +
              FormatBytes(free) + " free";
      return false;
    }
  }
  return true;
}

}  // namespace vqbench
