// The orbit digest of the whole picture in WebAssembly, against the x87's: every value the
// render stores along every orbit, as the builds for other processors check it.
// Usage: node juliaset_web_orbit_digest.js X87_DIGEST
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "OrbitDigest.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s X87_DIGEST\n", argv[0]);
    return 2;
  }
  static_assert(ExtendedIsSoft, "WebAssembly has no 80-bit format");
  char Digest[17];
  std::snprintf(Digest, sizeof Digest, "%016" PRIx64, OrbitDigest<Extended>());
  if (std::strcmp(Digest, argv[1]) != 0) {
    std::printf("FAILED: the orbit digest is %s, the x87's %s\n", Digest, argv[1]);
    return 1;
  }
  std::printf("ok: the orbit digest is the x87's, %s\n", Digest);
  return 0;
}
