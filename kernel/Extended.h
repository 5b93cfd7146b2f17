// Extended: the type of every intermediate of the render, 64-bit significand with round to
// nearest-even. Where long double is that format (the x87, with GCC or MinGW on x86) the hardware
// does it; anywhere else (a 113-bit long double on 64-bit ARM, a plain double on Apple ARM)
// TSoftExtended does it in software, so the picture does not change with the target.
// Defining JULIASET_SOFT_EXTENDED forces the software type, to test it on x86.
//
// On the long double path the x87 rounds to the width its precision control says, not to the
// type: the render must set the control to 64 bits first (Windows may start a process at 53).
#pragma once

#include <limits>
#include <type_traits>

#include "SoftExtended.h"

#if defined(JULIASET_SOFT_EXTENDED)
using Extended = TSoftExtended;
#else
using Extended =
    std::conditional_t<std::numeric_limits<long double>::digits == 64, long double, TSoftExtended>;
#endif

inline constexpr bool ExtendedIsSoft = std::is_same_v<Extended, TSoftExtended>;

static_assert(ExtendedIsSoft || std::numeric_limits<Extended>::digits == 64,
              "the hardware path needs a 64-bit significand");

// Two hints to GCC's x87 code (their worth is in docs/speed.md). On the x87 a copy
// of a register (fld st(i)) costs more than a load from memory.
#if (defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__)
#define JULIASET_X87_HINTS 1
#endif

// For Draw's step: inlined into the loop over the lanes even where the compiler finds it too
// large, as it does with the software type, where the call itself would cost much of the
// kernel's time.
#if defined(__GNUC__)
#define JULIASET_INLINE_STEP __attribute__((always_inline)) inline
#else
#define JULIASET_INLINE_STEP inline
#endif

// Makes Value opaque, so that the compiler keeps it in a register (the x87 stack) instead of
// loading the constant again for every use and dropping it after.
template <class TExt>
inline void HoldInRegister(TExt& Value) {
#if defined(JULIASET_X87_HINTS)
  if constexpr (std::is_same_v<TExt, long double>)
    __asm__("" : "+t"(Value));
#endif
  (void)Value;
}

// Makes the compiler read Value from memory at its next use in TExt, instead of copying the
// register it read it into before.
template <class TExt>
inline void ReadAgain(double& Value) {
#if defined(JULIASET_X87_HINTS)
  if constexpr (std::is_same_v<TExt, long double>)
    __asm__("" : "+m"(Value));
#endif
  (void)Value;
}
