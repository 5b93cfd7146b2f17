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
  // Both arithmetics that run without the x87.
  int Failed = 0;
  const auto Check = [&](const char* Name, std::uint64_t Value) {
    char Digest[17];
    std::snprintf(Digest, sizeof Digest, "%016" PRIx64, Value);
    const bool Same = std::strcmp(Digest, argv[1]) == 0;
    std::printf("%s: %s: the orbit digest is %s, the x87's %s\n", Same ? "ok" : "FAILED", Name,
                Digest, argv[1]);
    Failed += !Same;
  };
  Check("pairs of doubles", OrbitDigest<TPairArithmetic>());
  Check("TSoftExtended", OrbitDigest<TSoftExtended>());
  return Failed == 0 ? 0 : 1;
}
