#include "JuliaModel.h"

#include <mpfr.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <thread>

#include "ModelPicture.h"

namespace JuliaModel {

namespace {

constexpr mpfr_prec_t ExtendedBits = 64;  // x87 significand
constexpr mpfr_prec_t DoubleBits = 53;

constexpr double RangeMin = -1.7;
constexpr double RangeMax = 1.7;
constexpr double ParamReal = 0.885;
constexpr double ParamImag = 0.0;
constexpr double EscapeLimit = 25;

// MPFR's exponent range is far wider than either hardware format, so its roundings match the
// hardware only while no value comes near overflow, underflow or the subnormals of double. Here
// every value starts below 2 in magnitude and is squared only while |z|^2 <= 25, so nothing can
// get large; small values cannot be ruled out as easily, so each result is checked: every
// non-zero value must stay well inside [2^-1000, 2^1000]. Then rounding to 64 and to 53 bits in
// MPFR is exactly what the x87 and an IEEE double store do.
constexpr mpfr_exp_t SafeExponent = 1000;

void CheckRange(const mpfr_t Value) {
  if (mpfr_zero_p(Value))
    return;
  if (!mpfr_number_p(Value) || mpfr_get_exp(Value) < -SafeExponent ||
      mpfr_get_exp(Value) > SafeExponent)
    throw std::range_error("JuliaModel: value outside the range where the model is exact");
}

// Working registers for one orbit; reused so the hot loop allocates nothing.
class TOrbit {
 public:
  TOrbit() {
    for (mpfr_ptr X : {A, B, C})
      mpfr_init2(X, ExtendedBits);
    for (mpfr_ptr X : {Zr, Zi, NewZr, NewZi})
      mpfr_init2(X, DoubleBits);
  }
  ~TOrbit() {
    for (mpfr_ptr X : {A, B, C, Zr, Zi, NewZr, NewZi})
      mpfr_clear(X);
  }
  TOrbit(const TOrbit&) = delete;
  TOrbit& operator=(const TOrbit&) = delete;

  TIterate Step(double zr, double zi) {
    Load(zr, zi);
    Advance();
    return {mpfr_get_d(Zr, MPFR_RNDN), mpfr_get_d(Zi, MPFR_RNDN)};  // exact
  }

  int EscapeStep(double cr, double ci) {
    Load(cr, ci);  // the point itself is not tested
    for (int k = 1; k <= MaxIterations; ++k) {
      Advance();
      // m = zr*zr + zi*zi with the new values, compared as it is, not rounded to double.
      mpfr_mul(A, Zr, Zr, MPFR_RNDN);
      mpfr_mul(B, Zi, Zi, MPFR_RNDN);
      mpfr_add(C, A, B, MPFR_RNDN);
      CheckRange(C);
      if (mpfr_cmp_d(C, EscapeLimit) > 0)
        return k;
    }
    return 0;
  }

 private:
  void Load(double zr, double zi) {
    mpfr_set_d(Zr, zr, MPFR_RNDN);  // exact: 53 bits into 53 bits
    mpfr_set_d(Zi, zi, MPFR_RNDN);
  }

  // One step of z -> z^2 - p on the stored Zr, Zi.
  void Advance() {
    // new zr = zr*zr - zi*zi - ParamReal, each operation rounded to 64 bits.
    mpfr_mul(A, Zr, Zr, MPFR_RNDN);
    mpfr_mul(B, Zi, Zi, MPFR_RNDN);
    mpfr_sub(A, A, B, MPFR_RNDN);
    mpfr_sub_d(A, A, ParamReal, MPFR_RNDN);
    Store(NewZr, A);
    // new zi = (zr*2.0)*zi - ParamImag, from the old zr and zi.
    mpfr_mul_d(B, Zr, 2.0, MPFR_RNDN);
    mpfr_mul(B, B, Zi, MPFR_RNDN);
    mpfr_sub_d(B, B, ParamImag, MPFR_RNDN);
    Store(NewZi, B);
    mpfr_swap(Zr, NewZr);
    mpfr_swap(Zi, NewZi);
  }

  // The 64-bit value is rounded a second time, to 53 bits, when it is stored.
  static void Store(mpfr_t Stored, const mpfr_t Extended) {
    CheckRange(Extended);
    mpfr_set(Stored, Extended, MPFR_RNDN);
    CheckRange(Stored);
  }

  mpfr_t A, B, C;
  mpfr_t Zr, Zi, NewZr, NewZi;
};

}  // namespace

double Coordinate(int Index, int Count) {
  mpfr_t X, Stored;
  mpfr_init2(X, ExtendedBits);
  mpfr_init2(Stored, DoubleBits);
  mpfr_set_d(X, RangeMax, MPFR_RNDN);
  mpfr_sub_d(X, X, RangeMin, MPFR_RNDN);
  mpfr_mul_si(X, X, Index, MPFR_RNDN);
  mpfr_div_si(X, X, Count, MPFR_RNDN);
  mpfr_add_d(X, X, RangeMin, MPFR_RNDN);
  CheckRange(X);
  mpfr_set(Stored, X, MPFR_RNDN);
  const double Result = mpfr_get_d(Stored, MPFR_RNDN);  // exact
  mpfr_clear(X);
  mpfr_clear(Stored);
  return Result;
}

TIterate Step(double zr, double zi) {
  TOrbit Orbit;
  return Orbit.Step(zr, zi);
}

int EscapeStep(double cr, double ci) {
  TOrbit Orbit;
  return Orbit.EscapeStep(cr, ci);
}

std::vector<int> EscapeSteps() {
  std::vector<int> Steps(ColumnCount * RowCount);
  std::vector<double> Imag(RowCount + 1);
  for (int r = 1; r <= RowCount; ++r)
    Imag[r] = RowImag(r);

  // Columns are independent, and MPFR at 64 bits is slow (about 6 s for the grid on one core),
  // so the columns are shared out over threads. MPFR keeps its flags per thread only when built
  // thread-safe; otherwise one thread does it all.
  const unsigned Threads =
      mpfr_buildopt_tls_p() ? std::clamp(std::thread::hardware_concurrency(), 1u, 32u) : 1u;
  std::vector<std::exception_ptr> Failures(Threads);
  auto Work = [&](unsigned First) {
    try {
      TOrbit Orbit;
      for (int c = 1 + static_cast<int>(First); c <= ColumnCount; c += static_cast<int>(Threads)) {
        const double cr = ColumnReal(c);
        for (int r = 1; r <= RowCount; ++r)
          Steps[StepIndex(c, r)] = Orbit.EscapeStep(cr, Imag[r]);
      }
    } catch (...) {
      Failures[First] = std::current_exception();
    }
  };
  std::vector<std::thread> Pool;
  for (unsigned t = 1; t < Threads; ++t)
    Pool.emplace_back(Work, t);
  Work(0);
  for (std::thread& T : Pool)
    T.join();
  for (const std::exception_ptr& Failure : Failures)
    if (Failure)
      std::rethrow_exception(Failure);
  return Steps;
}

const std::vector<int>& CachedEscapeSteps() {
  static const std::vector<int> Steps = EscapeSteps();
  return Steps;
}

std::vector<uint32_t> Picture() {
  const std::vector<int>& Steps = CachedEscapeSteps();
  return ModelPicture::FromSteps([&](int c, int r) { return Steps[StepIndex(c, r)]; });
}

}  // namespace JuliaModel
