/*
 * Fixes the geometry of the pyramid and the names and folder of its files. Leaving levels 3 and 5
 * out of the chain makes the tile grid double at each step (1, 2, 4, 8, 16 tiles per side), which
 * is what gives a parent tile exactly four children.
 */
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "scubicsphere/multires/multires_tiled.h"

int GetLevelCount(int faceSize) {
  // The cast truncates, so the extra 0.5 rounds to the nearest level: 4096 gives log2(8) + 3.5 =
  // 6.5, hence 6, whose 8 tiles of 512 pixels match the face exactly.
  if (faceSize > 3000) return static_cast<int>(std::log(faceSize * 0.001953125) / std::log(2.0) + 3.5);
  int levels = 1;
  for (const int threshold : {575, 1150, 1700, 2250, 3000}) {
    if (faceSize <= threshold) break;
    ++levels;
  }
  return levels;
}

int TilesPerSide(int level) {
  if (level <= 0) return 0;
  if (level <= 5) return level;
  return 1 << (level - 3);
}

namespace VQ::SCubicSphere {

int DeepestChainLevel(int levels) { return levels == 3 || levels == 5 ? levels - 1 : levels; }

int ChildLevel(int level) { return level == 2 || level == 4 ? level + 2 : level + 1; }

int MultiResBlockSize(int tilesPerSide) {
  int b = tilesPerSide * 512 / 2;
  while (b > 6400) b /= 2;
  return b;
}

std::string TilePath(const std::string& folder, int level, int face, int row, int col) {
  return folder + "/" + std::to_string(level - 1) + "_" + std::to_string(face) + "_" +
         std::to_string(row) + "_" + std::to_string(col) + ".jpg";
}

std::string PreviewPath(const std::string& folder) { return folder + "/preview.jpg"; }

bool PrepareTileFolder(const std::string& folder) {
  if (folder.empty()) {
    std::fputs("Empty destination folder: ", stdout);
    return false;
  }
  struct stat st;
  if (::stat(folder.c_str(), &st) == 0) {
    // A path that exists but is no directory falls through to mkdir, which then fails, so the
    // result is false.
    if (S_ISDIR(st.st_mode)) return true;
  } else if (errno == ENOENT) {
    std::printf("Path %s is not found.\n", folder.c_str());
  } else if (errno == EINVAL) {
    std::printf("Invalid parameter to _stat: %s\n", folder.c_str());
  } else {
    std::fputs("Unexpected error in _stat.\n", stdout);
  }
  if (::mkdir(folder.c_str(), 0755) != 0) {
    std::printf("Failed to create folder: %s\n", folder.c_str());
    return false;
  }
  return true;
}

}  // namespace VQ::SCubicSphere
