// Build tool: enciphers a plain kernel source into the file format that the program deciphers
// at run time.  Usage: vq_encipher_kernel <plain.cl> <enciphered.cl>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "oclgpubaseitem/kernel_file_cipher.h"
#include "util/keys.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <plain.cl> <enciphered.cl>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  const std::vector<unsigned char> text((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  const std::vector<unsigned char> file =
      EncipherKernelText(text.data(), text.size(), VQ::Util::Keys::kKernelFileKey);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
