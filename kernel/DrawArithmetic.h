// DrawArithmetic: what Draw's kernel computes with. The x87's long double where there is one (it
// is the fastest); elsewhere, where the processor has vector registers of doubles (64-bit ARM,
// POWER's VSX, WebAssembly's SIMD), Draw's step in pairs of doubles (PairArithmetic.h), with
// the grid mapped and the rare unsure step done in TSoftExtended; and TSoftExtended alone where
// it has none (32-bit ARM, RISC-V and IBM Z as Debian builds for them), as the pairs of one
// lane are slower than the integer type. The figures are in docs/speed.md.
//
// Defining JULIASET_PAIR_ARITHMETIC or JULIASET_SOFT_EXTENDED forces the pairs or the software
// type, to test them on x86 against the x87.
#pragma once

#include <type_traits>

#include "Extended.h"
#include "PairArithmetic.h"

#if defined(JULIASET_PAIR_ARITHMETIC)
using DrawArithmetic = TPairArithmetic;
#elif defined(JULIASET_SOFT_EXTENDED)
using DrawArithmetic = TSoftExtended;
#elif defined(__aarch64__) || defined(__VSX__) || defined(__wasm_simd128__)
static_assert(ExtendedIsSoft);
using DrawArithmetic = TPairArithmetic;
#else
using DrawArithmetic = Extended;
#endif

// What the logs call each arithmetic.
template <class TArithmetic>
constexpr const char* ArithmeticName() {
  if constexpr (std::is_same_v<TArithmetic, TPairArithmetic>)
    return "pairs of doubles";
  else if constexpr (std::is_same_v<TArithmetic, TSoftExtended>)
    return "TSoftExtended";
  else
    return "the x87";
}
