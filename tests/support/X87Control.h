// Direct access to the x87 control word, for tests that start the render from a chosen
// precision and for the x87 reference of other processors. Written apart from the program's
// own guard, so that it can check that guard.
#pragma once

#include <cstdint>

namespace X87 {

// Bits 8-9 of the control word: 00 24-bit, 10 53-bit, 11 64-bit significand.
inline constexpr std::uint16_t PrecisionMask = 0x0300;
inline constexpr std::uint16_t Precision53 = 0x0200;
inline constexpr std::uint16_t Precision64 = 0x0300;

inline std::uint16_t ControlWord() {
  std::uint16_t Word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(Word) : : "memory");
  return Word;
}

inline void SetControlWord(std::uint16_t Word) {
  __asm__ volatile("fldcw %0" : : "m"(Word) : "memory");
}

inline std::uint16_t Precision() {
  return ControlWord() & PrecisionMask;
}

inline void SetPrecision(std::uint16_t Bits) {
  SetControlWord(static_cast<std::uint16_t>((ControlWord() & ~PrecisionMask) | Bits));
}

// Puts the control word back as it was when the scope began.
class TRestore {
 public:
  TRestore() = default;
  ~TRestore() { SetControlWord(FSaved); }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

 private:
  std::uint16_t FSaved = ControlWord();
};

}  // namespace X87
