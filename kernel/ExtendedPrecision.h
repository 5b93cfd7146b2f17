// Holds the x87 precision control at 64 bits for as long as it lives, and then puts back
// whatever it found. Without it a process started at 53 bits (as Windows may start one)
// would round every extended intermediate to double without a word. Where Extended is the
// software type it does nothing: that type needs no mode.
#pragma once

#include <cstdint>

#include "Extended.h"

#if (defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__)
#define JULIASET_X87_PRECISION_CONTROL 1
#else
static_assert(ExtendedIsSoft, "a hardware extended type without a known precision control");
#endif

class TExtendedPrecision {
 public:
  TExtendedPrecision() {
#if defined(JULIASET_X87_PRECISION_CONTROL)
    if constexpr (!ExtendedIsSoft) {
      __asm__ volatile("fnstcw %0" : "=m"(FSaved) : : "memory");
      const std::uint16_t Wanted = FSaved | PrecisionBits;
      __asm__ volatile("fldcw %0" : : "m"(Wanted) : "memory");
    }
#endif
  }
  ~TExtendedPrecision() {
#if defined(JULIASET_X87_PRECISION_CONTROL)
    if constexpr (!ExtendedIsSoft)
      __asm__ volatile("fldcw %0" : : "m"(FSaved) : "memory");
#endif
  }

  TExtendedPrecision(const TExtendedPrecision&) = delete;
  TExtendedPrecision& operator=(const TExtendedPrecision&) = delete;

#if defined(JULIASET_X87_PRECISION_CONTROL)
 private:
  // Bits 8 and 9 of the control word: 11 selects the 64-bit significand.
  static constexpr std::uint16_t PrecisionBits = 0x0300;
  std::uint16_t FSaved = 0;
#endif
};
