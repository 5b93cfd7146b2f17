// Holds the x87 precision control at 64 bits for as long as it lives, and then puts back
// whatever it found. Without it a process started at 53 bits (as Windows may start one)
// would round every extended intermediate to double without a word.
#pragma once

#include <cstdint>

#include "Extended.h"

class TExtendedPrecision {
 public:
#if (defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__)
  TExtendedPrecision() {
    if constexpr (!ExtendedIsSoft) {
      __asm__ volatile("fnstcw %0" : "=m"(FSaved) : : "memory");
      const std::uint16_t Wanted = FSaved | PrecisionBits;
      __asm__ volatile("fldcw %0" : : "m"(Wanted) : "memory");
    }
  }
  ~TExtendedPrecision() {
    if constexpr (!ExtendedIsSoft)
      __asm__ volatile("fldcw %0" : : "m"(FSaved) : "memory");
  }

 private:
  // Bits 8 and 9 of the control word: 11 selects the 64-bit significand.
  static constexpr std::uint16_t PrecisionBits = 0x0300;
  std::uint16_t FSaved = 0;
#else
  // No x87 here: Extended is the software type, which needs no mode.
  static_assert(ExtendedIsSoft, "a hardware extended type without a known precision control");
#endif

 public:
  TExtendedPrecision(const TExtendedPrecision&) = delete;
  TExtendedPrecision& operator=(const TExtendedPrecision&) = delete;
};
