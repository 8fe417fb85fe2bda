// The guest's floating-point arithmetic, worked by the host's own x87 and SSE
// units under the guest's control word or MXCSR: on an x86 host they have the
// guest's formats, rounding, precision control and exception flags bit for
// bit, which a software model would only approximate. Only values pass
// through: no guest instruction runs on the host. Every host exception is
// masked while a function works, and the host's own control words are put
// back before it returns.
//
// Other hosts (kHostFloatUnit false) have none of these functions; the
// interpreter then refuses the float and vector classes.
#pragma once
#include <cstdint>

#include "core/cpu/float_state.h"

#if (defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__)
#define RYX_HOST_FLOAT_UNIT 1
#endif

namespace ryx::cpu {

#ifdef RYX_HOST_FLOAT_UNIT
constexpr bool kHostFloatUnit = true;
#else
constexpr bool kHostFloatUnit = false;
#endif

// x87 status word bits.
constexpr uint16_t kX87Invalid = 0x01, kX87Denormal = 0x02, kX87ZeroDivide = 0x04, kX87Overflow = 0x08,
                   kX87Underflow = 0x10, kX87Precision = 0x20, kX87StackFault = 0x40;
constexpr uint16_t kX87Exceptions = 0x3F;
constexpr uint16_t kX87C0 = 0x0100, kX87C1 = 0x0200, kX87C2 = 0x0400, kX87C3 = 0x4000;
constexpr uint16_t kX87Conditions = kX87C0 | kX87C1 | kX87C2 | kX87C3;

// The x87 operations of two values (a is ST(0), b the other operand) or of
// one (a). The result goes to `out`; FPTAN, FSINCOS and FXTRACT also give a
// second value, the one they push.
enum class TX87Operation : uint8_t {
  Add, Multiply, Subtract, Divide,  // a op b
  SquareRoot, RoundToInteger, Sine, Cosine, SineCosine, Tangent, TwoToXMinus1,
  Extract,
  PartialRemainder, PartialRemainderIeee, Scale,  // a by b, ST(0) stays
  Log2TimesY, Log2PlusOneTimesY, ArcTangent,      // b = ST(1) gets the result
  LoadPi, LoadLog2Ten, LoadLog2E, LoadLog10Two, LoadLnTwo, LoadOne, LoadZero
};

// Returns the host status word after the operation: the exception flags it
// raised and its condition bits (C1 rounded up; C2 incomplete or out of
// range; C0 C3 C1 the low quotient bits of a partial remainder).
uint16_t x87Operate(TX87Operation operation, const TExtended& a, const TExtended& b, uint16_t control,
                    TExtended& out, TExtended& second);

// Memory formats of the x87 loads and stores.
enum class TX87Format : uint8_t { Single, Double, Int16, Int32, Int64 };
uint32_t x87FormatBytes(TX87Format format);
// A memory value to an x87 register (a signalling NaN turns quiet with
// Invalid) and back, rounded by the control word; an integer too large or a
// NaN stores the integer indefinite with Invalid. Return the exception flags
// and C1.
uint16_t x87Load(TX87Format format, const uint8_t* memory, uint16_t control, TExtended& out);
uint16_t x87Store(TX87Format format, const TExtended& value, uint16_t control, uint8_t* memory);
// The relation of two register values that are not NaN: -1, 0 or 1, and the
// exception flags (Denormal) of the comparison.
int x87Compare(const TExtended& a, const TExtended& b, uint16_t& flags);

}  // namespace ryx::cpu

namespace ryx::cpu {

// MXCSR's exception flags: IE DE ZE OE UE PE.
constexpr uint32_t kMxcsrExceptions = 0x3F;

// The SSE operations of one lane: `a` is the destination's lane, `b` the
// source's; single (4 bytes) or double (8 bytes) by `isDouble`, the integer
// conversions on 32-bit integers. Compare takes CMPPS's predicate (0-7) and
// gives a lane of ones or zeros. Returns the exception flags raised.
enum class TSseOperation : uint8_t {
  Add, Multiply, Subtract, Divide, Minimum, Maximum, SquareRoot,
  Compare,
  ToOtherWidth,           // double from single, or single from double (isDouble: the source's width)
  FromInt32,              // b is an int32
  ToInt32, ToInt32Truncated
};
uint32_t sseOperate(TSseOperation operation, bool isDouble, const uint8_t* a, const uint8_t* b, uint32_t mxcsr,
                    uint8_t* out, uint8_t predicate = 0);
// COMISS/COMISD (ordered) and UCOMISS/UCOMISD: -1, 0, 1, or 2 for unordered,
// and the exception flags.
int sseCompare(bool isDouble, bool ordered, const uint8_t* a, const uint8_t* b, uint32_t mxcsr, uint32_t& flags);

}  // namespace ryx::cpu
