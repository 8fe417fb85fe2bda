/*
 * Lends the host's own x87 and SSE units to the guest's float arithmetic. Each function loads the
 * guest's control word or MXCSR with every exception masked and the flags cleared, runs one
 * operation on values copied in from guest bytes, and reads the flags the host raised. A scoped
 * guard puts the host's settings back when the function returns. Extended values move through long
 * double, whose first ten bytes are the TExtended layout; the SSE side moves lanes as integers and
 * writes only the low lane.
 */
#include "core/cpu/host_float_unit.h"

#ifdef RYX_HOST_FLOAT_UNIT
#include <emmintrin.h>

#include <cstring>
#include <limits>

namespace ryx::cpu {

// The ten-byte copies in toHost and fromHost depend on this layout; a host whose long double is
// another format does not compile this code.
static_assert(std::numeric_limits<long double>::digits == 64, "long double must be the x87 extended format");

namespace {

long double toHost(const TExtended& e) {
  // long double is wider than ten bytes here, so starting from zero keeps the padding past the
  // copied bytes defined.
  long double v = 0;
  std::memcpy(&v, e.bytes, sizeof e.bytes);
  return v;
}

TExtended fromHost(long double v) {
  TExtended e;
  // Only the first ten bytes are kept; the padding is dropped.
  std::memcpy(e.bytes, &v, sizeof e.bytes);
  return e;
}

// The guest's control word on the host's x87 unit, every exception masked,
// for the guard's lifetime. The values the operations take and give are
// volatile, so none of their work moves out of it.
class TGuestControl {
 public:
  explicit TGuestControl(uint16_t control) {
    __asm__ volatile("fnstcw %0" : "=m"(saved_));
    // ORing in the six mask bits keeps the guest's precision and rounding fields, so a guest
    // exception the guest leaves unmasked gets the host's masked default instead of a trap; for
    // example 0x0360 becomes 0x037F.
    const uint16_t masked = uint16_t(control | kX87Exceptions);
    // Clearing first leaves the status word with only the flags this operation raises.
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(masked));
  }
  // The guest's flags are cleared again before the host's control word returns, so none stay
  // pending on the host unit.
  ~TGuestControl() { __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(saved_)); }
  TGuestControl(const TGuestControl&) = delete;
  TGuestControl& operator=(const TGuestControl&) = delete;
  uint16_t status() const {
    uint16_t s;
    __asm__ volatile("fnstsw %0" : "=m"(s));
    // Everything else in the status word, TOP and the stack fault bit among it, is dropped.
    return uint16_t(s & (kX87Exceptions | kX87Conditions));
  }

 private:
  uint16_t saved_;
};

}  // namespace

// One x87 instruction over ST(0) = x and ST(1) = y (which stays), its status
// word read right after it: the next instruction would change C0-C3.
#define RYX_X87_BINARY(text) __asm__ volatile(text "\n\tfnstsw %1" : "=t"(p), "=m"(status) : "0"(x), "u"(y))
#define RYX_X87_UNARY(text) __asm__ volatile(text "\n\tfnstsw %1" : "=t"(p), "=m"(status) : "0"(x))
// The same for those that pop ST(1) after writing their result there.
#define RYX_X87_POPPING(text) \
  __asm__ volatile(text "\n\tfnstsw %1" : "=t"(p), "=m"(status) : "0"(x), "u"(y) : "st(1)")
// Those that push a second value: q is ST(0), p ST(1).
#define RYX_X87_PUSHING(text) __asm__ volatile(text "\n\tfnstsw %2" : "=t"(q), "=u"(p), "=m"(status) : "0"(x))
// The constant is pushed and read back as p; q stays 0.
#define RYX_X87_CONSTANT(text) __asm__ volatile(text "\n\tfnstsw %1" : "=t"(p), "=m"(status))

// ST(0) is x, so the binary forms give x op y: Subtract with a = 6, b = 2 gives 4, Divide gives 3.
uint16_t x87Operate(TX87Operation operation, const TExtended& a, const TExtended& b, uint16_t control,
                    TExtended& out, TExtended& second) {
  TGuestControl guard(control);
  const long double x = toHost(a), y = toHost(b);
  // Both start at zero, so `second` holds zero for every operation that pushes nothing.
  long double p = 0, q = 0;
  uint16_t status = 0;
  switch (operation) {
    case TX87Operation::Add: RYX_X87_BINARY("fadd %%st(1), %%st"); break;
    case TX87Operation::Multiply: RYX_X87_BINARY("fmul %%st(1), %%st"); break;
    case TX87Operation::Subtract: RYX_X87_BINARY("fsub %%st(1), %%st"); break;
    case TX87Operation::Divide: RYX_X87_BINARY("fdiv %%st(1), %%st"); break;
    case TX87Operation::SquareRoot: RYX_X87_UNARY("fsqrt"); break;
    case TX87Operation::RoundToInteger: RYX_X87_UNARY("frndint"); break;
    case TX87Operation::Sine: RYX_X87_UNARY("fsin"); break;
    case TX87Operation::Cosine: RYX_X87_UNARY("fcos"); break;
    case TX87Operation::TwoToXMinus1: RYX_X87_UNARY("f2xm1"); break;
    // q is ST(0) and p ST(1), so `out` gets the sine and `second` the cosine.
    case TX87Operation::SineCosine: RYX_X87_PUSHING("fsincos"); break;  // ST(0) = cos over ST(1) = sin
    // `out` gets the tangent, `second` the pushed 1.0.
    case TX87Operation::Tangent: RYX_X87_PUSHING("fptan"); break;       // 1.0 over the tangent
    // `out` gets the exponent, `second` the significand.
    case TX87Operation::Extract: RYX_X87_PUSHING("fxtract"); break;     // significand over exponent
    // The remainder replaces ST(0) and so lands in p; y is only read.
    case TX87Operation::PartialRemainder: RYX_X87_BINARY("fprem"); break;
    case TX87Operation::PartialRemainderIeee: RYX_X87_BINARY("fprem1"); break;
    case TX87Operation::Scale: RYX_X87_BINARY("fscale"); break;
    // The product is written to ST(1) and the pop makes it ST(0), where p is read: x = 8, y = 3
    // gives 9.
    case TX87Operation::Log2TimesY: RYX_X87_POPPING("fyl2x"); break;
    case TX87Operation::Log2PlusOneTimesY: RYX_X87_POPPING("fyl2xp1"); break;
    // arctan(y / x) with y in ST(1): x = 1, y = 1 gives pi/4.
    case TX87Operation::ArcTangent: RYX_X87_POPPING("fpatan"); break;
    case TX87Operation::LoadPi: RYX_X87_CONSTANT("fldpi"); break;
    case TX87Operation::LoadLog2Ten: RYX_X87_CONSTANT("fldl2t"); break;
    case TX87Operation::LoadLog2E: RYX_X87_CONSTANT("fldl2e"); break;
    case TX87Operation::LoadLog10Two: RYX_X87_CONSTANT("fldlg2"); break;
    case TX87Operation::LoadLnTwo: RYX_X87_CONSTANT("fldln2"); break;
    case TX87Operation::LoadOne: RYX_X87_CONSTANT("fld1"); break;
    case TX87Operation::LoadZero: RYX_X87_CONSTANT("fldz"); break;
  }
  out = fromHost(p);
  second = fromHost(q);
  // The same mask as the guard's status(): exception flags and C0-C3.
  return uint16_t(status & (kX87Exceptions | kX87Conditions));
}

#undef RYX_X87_BINARY
#undef RYX_X87_UNARY
#undef RYX_X87_POPPING
#undef RYX_X87_PUSHING
#undef RYX_X87_CONSTANT

// Double and Int64 take the default of 8 bytes.
uint32_t x87FormatBytes(TX87Format format) {
  switch (format) {
    case TX87Format::Int16: return 2;
    case TX87Format::Single:
    case TX87Format::Int32: return 4;
    default: return 8;
  }
}

// Every format widens exactly into the 64-bit significand, so the flags come only from the operand
// itself. The volatile result keeps the conversion inside the guard's lifetime.
uint16_t x87Load(TX87Format format, const uint8_t* memory, uint16_t control, TExtended& out) {
  TGuestControl guard(control);
  volatile long double r = 0;
  switch (format) {
    case TX87Format::Single: {
      volatile float v;
      // memcpy cannot take a pointer to volatile; the cast drops the qualifier for the copy.
      std::memcpy(const_cast<float*>(&v), memory, 4);
      r = v;
      break;
    }
    case TX87Format::Double: {
      volatile double v;
      std::memcpy(const_cast<double*>(&v), memory, 8);
      r = v;
      break;
    }
    case TX87Format::Int16: {
      int16_t v;
      std::memcpy(&v, memory, 2);
      r = v;
      break;
    }
    case TX87Format::Int32: {
      int32_t v;
      std::memcpy(&v, memory, 4);
      r = v;
      break;
    }
    case TX87Format::Int64: {
      int64_t v;
      std::memcpy(&v, memory, 8);
      r = v;
      break;
    }
  }
  // Read before the guard's destructor clears the flags.
  const uint16_t status = guard.status();
  out = fromHost(r);
  return status;
}

uint16_t x87Store(TX87Format format, const TExtended& value, uint16_t control, uint8_t* memory) {
  TGuestControl guard(control);
  // x is volatile so each narrowing below reads it inside the guard; v is a plain copy the FISTP
  // constraints can place on the x87 stack.
  volatile long double x = toHost(value);
  long double v = x;
  switch (format) {
    case TX87Format::Single: {
      // Rounded by the guest's rounding control: 1 + 2^-30 becomes 1.0 under round to nearest,
      // with Precision raised.
      volatile float f = float(x);
      const float copy = f;
      std::memcpy(memory, &copy, 4);
      break;
    }
    case TX87Format::Double: {
      volatile double d = double(x);
      const double copy = d;
      std::memcpy(memory, &copy, 8);
      break;
    }
    case TX87Format::Int16: {
      int16_t i;
      // Inline FISTP rather than a C++ cast, which truncates toward zero: FISTP rounds by the
      // control word, so 2.5 stores 2 under round to nearest and 3 under round up. The "st"
      // clobber accounts for the pop.
      __asm__ volatile("fistps %0" : "=m"(i) : "t"(v) : "st");
      std::memcpy(memory, &i, 2);
      break;
    }
    case TX87Format::Int32: {
      int32_t i;
      __asm__ volatile("fistpl %0" : "=m"(i) : "t"(v) : "st");
      std::memcpy(memory, &i, 4);
      break;
    }
    case TX87Format::Int64: {
      int64_t i;
      __asm__ volatile("fistpll %0" : "=m"(i) : "t"(v) : "st");
      std::memcpy(memory, &i, 8);
      break;
    }
  }
  return guard.status();
}

// Precision and rounding cannot change a comparison, so a fixed word with every exception masked
// replaces the guest's. Two NaNs would give 0, since neither test holds.
int x87Compare(const TExtended& a, const TExtended& b, uint16_t& flags) {
  TGuestControl guard(0x037F);
  volatile long double x = toHost(a), y = toHost(b);
  volatile int relation = x < y ? -1 : x > y ? 1 : 0;
  // Only exception flags; the caller sets the condition bits from the relation.
  flags = uint16_t(guard.status() & kX87Exceptions);
  return relation;
}

namespace {

// Guest operands sit at any byte: they move as integers, which neither
// assumes alignment nor touches a signalling NaN's bits.
__attribute__((target("sse2"))) __m128d loadDouble(const uint8_t* p) {
  // The eight bytes go to lane 0 and lane 1 is zero.
  long long bits;
  std::memcpy(&bits, p, 8);
  return _mm_castsi128_pd(_mm_set_epi64x(0, bits));
}

// The four bytes go to lane 0 and the other three lanes are zero.
__attribute__((target("sse2"))) __m128 loadSingle(const uint8_t* p) {
  int32_t bits;
  std::memcpy(&bits, p, 4);
  return _mm_castsi128_ps(_mm_cvtsi32_si128(bits));
}

__attribute__((target("sse2"))) void storeDouble(uint8_t* p, __m128d value) {
  // The aligned buffer takes the whole register and only its low 8 bytes reach `p`, which needs no
  // alignment.
  alignas(16) uint8_t lanes[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_castpd_si128(value));
  std::memcpy(p, lanes, 8);
}

__attribute__((target("sse2"))) void storeSingle(uint8_t* p, __m128 value) {
  // Only lane 0's 32 bits are written.
  const int32_t bits = _mm_cvtsi128_si32(_mm_castps_si128(value));
  std::memcpy(p, &bits, 4);
}

// The guest's MXCSR on the host's SSE unit, every exception masked.
class TGuestMxcsr {
 public:
  // Sets all six mask bits and clears the six flags, so a leftover guest 0x1FA5 becomes 0x1F80.
  // The guest's rounding and flush bits pass through, and only the low 16 bits are loaded.
  __attribute__((target("sse2"))) explicit TGuestMxcsr(uint32_t mxcsr) : saved_(_mm_getcsr()) {
    _mm_setcsr((mxcsr | 0x1F80) & ~kMxcsrExceptions & 0xFFFF);
  }
  // Restoring the saved word also restores the host's own flags.
  __attribute__((target("sse2"))) ~TGuestMxcsr() { _mm_setcsr(saved_); }
  TGuestMxcsr(const TGuestMxcsr&) = delete;
  TGuestMxcsr& operator=(const TGuestMxcsr&) = delete;
  __attribute__((target("sse2"))) uint32_t flags() const { return _mm_getcsr() & kMxcsrExceptions; }

 private:
  uint32_t saved_;
};

// Predicate order as CMPSD: eq lt le unord neq nlt nle ord. Only the low three bits count, so 9
// acts as 1. Lane 0 is all ones or zeros and the upper lane comes from x.
__attribute__((target("sse2"))) __m128d compareDouble(__m128d x, __m128d y, uint8_t predicate) {
  switch (predicate & 7) {
    case 0: return _mm_cmpeq_sd(x, y);
    case 1: return _mm_cmplt_sd(x, y);
    case 2: return _mm_cmple_sd(x, y);
    case 3: return _mm_cmpunord_sd(x, y);
    case 4: return _mm_cmpneq_sd(x, y);
    case 5: return _mm_cmpnlt_sd(x, y);
    case 6: return _mm_cmpnle_sd(x, y);
    default: return _mm_cmpord_sd(x, y);
  }
}

__attribute__((target("sse2"))) __m128 compareSingle(__m128 x, __m128 y, uint8_t predicate) {
  switch (predicate & 7) {
    case 0: return _mm_cmpeq_ss(x, y);
    case 1: return _mm_cmplt_ss(x, y);
    case 2: return _mm_cmple_ss(x, y);
    case 3: return _mm_cmpunord_ss(x, y);
    case 4: return _mm_cmpneq_ss(x, y);
    case 5: return _mm_cmpnlt_ss(x, y);
    case 6: return _mm_cmpnle_ss(x, y);
    default: return _mm_cmpord_ss(x, y);
  }
}

}  // namespace

// Works lane 0 of a op b under the guest's MXCSR. `out` gets 8 bytes for a double result and 4 for
// a single or int32. ToOtherWidth writes the width opposite `isDouble`.
__attribute__((target("sse2"))) uint32_t sseOperate(TSseOperation operation, bool isDouble, const uint8_t* a,
                                                    const uint8_t* b, uint32_t mxcsr, uint8_t* out,
                                                    uint8_t predicate) {
  TGuestMxcsr guard(mxcsr);
  // b's first four bytes, used only by FromInt32 whatever the width.
  int32_t integer;
  std::memcpy(&integer, b, 4);
  if (isDouble) {
    const __m128d x = loadDouble(a);
    const __m128d y = loadDouble(b);
    __m128d r = _mm_setzero_pd();
    switch (operation) {
      case TSseOperation::Add: r = _mm_add_sd(x, y); break;
      case TSseOperation::Multiply: r = _mm_mul_sd(x, y); break;
      case TSseOperation::Subtract: r = _mm_sub_sd(x, y); break;
      case TSseOperation::Divide: r = _mm_div_sd(x, y); break;
      // MINSD and MAXSD return y when either operand is NaN or both are zero, so the operand order
      // is the guest's.
      case TSseOperation::Minimum: r = _mm_min_sd(x, y); break;
      case TSseOperation::Maximum: r = _mm_max_sd(x, y); break;
      // The root is of y alone; x only fills the upper lane, which is not stored.
      case TSseOperation::SquareRoot: r = _mm_sqrt_sd(x, y); break;
      case TSseOperation::Compare: r = compareDouble(x, y, predicate); break;
      case TSseOperation::ToOtherWidth: {
        // y rounds to single by MXCSR's rounding control; only 4 bytes are written although
        // isDouble is true.
        const __m128 single = _mm_cvtsd_ss(_mm_setzero_ps(), y);
        const uint32_t flags = guard.flags();
        storeSingle(out, single);
        return flags;
      }
      case TSseOperation::FromInt32: r = _mm_cvtsi32_sd(_mm_setzero_pd(), integer); break;
      case TSseOperation::ToInt32:
      case TSseOperation::ToInt32Truncated: {
        // The rounding form follows MXCSR and the truncating one rounds toward zero: -1.5 gives -2
        // and -1 under round to nearest. NaN or out of range gives the integer indefinite with
        // Invalid. The volatile keeps the conversion ahead of the flag read.
        volatile int32_t i = operation == TSseOperation::ToInt32 ? _mm_cvtsd_si32(y) : _mm_cvttsd_si32(y);
        const int32_t copy = i;
        std::memcpy(out, &copy, 4);
        return guard.flags();
      }
    }
    const uint32_t flags = guard.flags();
    storeDouble(out, r);
    return flags;
  }
  const __m128 x = loadSingle(a);
  const __m128 y = loadSingle(b);
  __m128 r = _mm_setzero_ps();
  switch (operation) {
    case TSseOperation::Add: r = _mm_add_ss(x, y); break;
    case TSseOperation::Multiply: r = _mm_mul_ss(x, y); break;
    case TSseOperation::Subtract: r = _mm_sub_ss(x, y); break;
    case TSseOperation::Divide: r = _mm_div_ss(x, y); break;
    case TSseOperation::Minimum: r = _mm_min_ss(x, y); break;
    case TSseOperation::Maximum: r = _mm_max_ss(x, y); break;
    case TSseOperation::SquareRoot: r = _mm_sqrt_ss(y); break;
    case TSseOperation::Compare: r = compareSingle(x, y, predicate); break;
    case TSseOperation::ToOtherWidth: {
      // Widening is exact for numbers; 8 bytes are written although isDouble is false.
      const __m128d wide = _mm_cvtss_sd(_mm_setzero_pd(), y);
      const uint32_t flags = guard.flags();
      storeDouble(out, wide);
      return flags;
    }
    // Can round: 16777217 becomes 16777216 with Precision raised.
    case TSseOperation::FromInt32: r = _mm_cvtsi32_ss(_mm_setzero_ps(), integer); break;
    case TSseOperation::ToInt32:
    case TSseOperation::ToInt32Truncated: {
      volatile int32_t i = operation == TSseOperation::ToInt32 ? _mm_cvtss_si32(y) : _mm_cvttss_si32(y);
      const int32_t copy = i;
      std::memcpy(out, &copy, 4);
      return guard.flags();
    }
  }
  const uint32_t flags = guard.flags();
  storeSingle(out, r);
  return flags;
}

// Stores nothing: the relation and the flags raised are the only results.
__attribute__((target("sse2"))) int sseCompare(bool isDouble, bool ordered, const uint8_t* a, const uint8_t* b,
                                               uint32_t mxcsr, uint32_t& flags) {
  TGuestMxcsr guard(mxcsr);
  volatile int less, equal, unordered;
  if (isDouble) {
    const __m128d x = loadDouble(a);
    const __m128d y = loadDouble(b);
    // The comparison itself raises the guest's exceptions: COMISD signals on
    // any NaN, UCOMISD on a signalling one.
    equal = ordered ? _mm_comieq_sd(x, y) : _mm_ucomieq_sd(x, y);
    // The less and unordered tests are quiet comparisons of the same operands, so they add no flag
    // the equality test has not raised.
    less = _mm_ucomilt_sd(x, y);
    unordered = _mm_movemask_pd(_mm_cmpunord_sd(x, y)) & 1;
  } else {
    const __m128 x = loadSingle(a);
    const __m128 y = loadSingle(b);
    equal = ordered ? _mm_comieq_ss(x, y) : _mm_ucomieq_ss(x, y);
    less = _mm_ucomilt_ss(x, y);
    unordered = _mm_movemask_ps(_mm_cmpunord_ss(x, y)) & 1;
  }
  flags = 0;
  // Unordered is tested first, so a NaN gives 2 whatever less and equal hold; 1.0 against 2.0
  // gives -1, and 2.0 against 1.0 gives 1.
  const int relation = unordered ? 2 : less ? -1 : equal ? 0 : 1;
  // Read while the guard still holds the guest's MXCSR.
  flags = guard.flags();
  return relation;
}

}  // namespace ryx::cpu

#endif
