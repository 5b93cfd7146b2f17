// The reference for the builds without the x87: the orbit digest of the whole picture with
// the x87's long double at 64 bits, written as 16 hexadecimal digits to the file named by the
// first argument (or to standard output).
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "OrbitDigest.h"
#include "X87Control.h"

static_assert(std::numeric_limits<long double>::digits == 64, "the reference is the x87");

namespace {

// At 64 bits whatever Extended is: with the software type the render's own guard leaves the
// control word alone.
std::uint64_t X87Digest() {
  const X87::TRestore Restore;
  X87::SetPrecision(X87::Precision64);
  return OrbitDigest<long double>();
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
