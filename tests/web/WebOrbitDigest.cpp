// The orbit digest of the whole picture in WebAssembly, against the x87's: every value the
// render stores along every orbit, as the builds for other processors check it.
// Usage: node juliaset_web_orbit_digest.js X87_DIGEST dekker|fused, the pairs' products that the
// module must have (ui/web/fused-products.js).
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "OrbitDigest.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[2], "dekker") != 0 && std::strcmp(argv[2], "fused") != 0)) {
    std::fprintf(stderr, "usage: %s X87_DIGEST dekker|fused\n", argv[0]);
    return 2;
  }
  const bool Fused = PairArithmetic::FusedProducts();
  if (Fused != (std::strcmp(argv[2], "fused") == 0)) {
    std::printf("FAILED: the module's pairs take their products %s\n",
                Fused ? "fused" : "by Dekker's product");
    return 1;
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
  Check(Fused ? "pairs of doubles, fused products" : "pairs of doubles, Dekker's products",
        OrbitDigest<TPairArithmetic>());
  Check("TSoftExtended", OrbitDigest<TSoftExtended>());
  return Failed == 0 ? 0 : 1;
}
