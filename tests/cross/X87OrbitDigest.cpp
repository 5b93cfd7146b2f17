// The reference for the builds without the x87: the orbit digest of the whole picture with
// the x87's long double at 64 bits, written as 16 hexadecimal digits to the file named by the
// first argument (or to standard output).
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "OrbitDigest.h"

static_assert(std::numeric_limits<long double>::digits == 64, "the reference is the x87");

namespace {

// At 64 bits whatever Extended is: with the software type the render's own guard leaves the
// control word alone.
std::uint64_t X87Digest() {
  std::uint16_t Saved;
  __asm__ volatile("fnstcw %0" : "=m"(Saved) : : "memory");
  const std::uint16_t Wanted = Saved | 0x0300;
  __asm__ volatile("fldcw %0" : : "m"(Wanted) : "memory");
  const std::uint64_t Digest = OrbitDigest<long double>();
  __asm__ volatile("fldcw %0" : : "m"(Saved) : "memory");
  return Digest;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: %s [OUTPUT]\n", argv[0]);
    return 2;
  }
  std::FILE* Out = argc == 2 ? std::fopen(argv[1], "w") : stdout;
  if (Out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(Out, "%016" PRIx64 "\n", X87Digest());
  return std::fclose(Out) == 0 ? 0 : 1;
}
