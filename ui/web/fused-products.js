// Which module a web program loads: where the engine runs relaxed SIMD's multiply-add as one
// fused operation, <name>-fma.wasm, whose pair steps take their exact products from it; else
// <name>.wasm, whose steps take them by Dekker's product (cmake/toolchains/relaxed-simd-link.mjs
// makes both). "Relaxed" lets an engine round twice, so this asks: (1 + 2^-30)(1 - 2^-30) - 1 is
// -2^-60 fused, 0 unfused. Where relaxed SIMD is missing the probe does not validate. Under node
// JULIASET_PRODUCTS=fused or =dekker forces one (fused fails where the engine does not fuse); a
// page's ?products=dekker forces Dekker's (bench/page-draw-bench.mjs times both).
(() => {
  // (func (param f64 f64 f64) (result f64): f64x2.relaxed_madd of the splats, lane 0)
  const probe = new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
    0x01, 0x08, 0x01, 0x60, 0x03, 0x7c, 0x7c, 0x7c, 0x01, 0x7c,
    0x03, 0x02, 0x01, 0x00,
    0x07, 0x05, 0x01, 0x01, 0x66, 0x00, 0x00,
    0x0a, 0x16, 0x01, 0x14, 0x00,
    0x20, 0x00, 0xfd, 0x14, 0x20, 0x01, 0xfd, 0x14, 0x20, 0x02, 0xfd, 0x14,
    0xfd, 0x87, 0x02, 0xfd, 0x21, 0x00, 0x0b]);
  function fuses() {
    try {
      if (!WebAssembly.validate(probe)) return false;
      const madd = new WebAssembly.Instance(new WebAssembly.Module(probe)).exports.f;
      return madd(1 + 2 ** -30, 1 - 2 ** -30, -1) === -(2 ** -60);
    } catch (error) {
      return false;
    }
  }
  const forced = typeof process === 'object' && process.env ? process.env.JULIASET_PRODUCTS
                 : typeof location === 'object' && /[?&]products=dekker(&|$)/.test(location.search) ? 'dekker'
                 : undefined;
  const fused = forced === 'dekker' ? false : fuses();
  if (forced === 'fused' && !fused)
    throw new Error('JULIASET_PRODUCTS=fused, but this engine does not fuse relaxed SIMD\'s multiply-add');
  if (!fused) return;
  // A page in one file has its module inside and looks up no file: it keeps Dekker's products.
  const previous = Module['locateFile'];
  Module['locateFile'] = (path, prefix) => {
    if (/\.wasm$/.test(path) && !/-fma\.wasm$/.test(path)) {
      path = path.replace(/\.wasm$/, '-fma.wasm');
      Module['juliasetFusedProducts'] = true;
    }
    return previous ? previous(path, prefix) : prefix + path;
  };
})();
