// The x87 unit: escapes D8-DF and WAIT over the guest's register stack.
#include <cstring>

#include "core/cpu/alu.h"
#include "core/cpu/float_units.h"
#include "core/cpu/host_float_unit.h"

namespace ryx::cpu {

namespace {

// The result used wherever a masked invalid leaves no real value: push stores it on overflow,
// operand() returns it for an empty register, and arithmetic writes it on underflow.
constexpr TExtended kIndefinite = {{0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0xFF}};
constexpr TExtended kZero = {};
// The two-bit tag that marks a register empty; FNINIT's tag word 0xFFFF sets all eight pairs to
// it.
constexpr uint8_t kEmpty = 3;

// Memory operand bytes by escape (D8-DF) and reg field; 0: not run (the
// environment and save forms, FISTTP, the BCD forms).
constexpr uint8_t kMemoryWidth[8][8] = {
    {4, 4, 4, 4, 4, 4, 4, 4},  {4, 0, 4, 4, 0, 2, 0, 2}, {4, 4, 4, 4, 4, 4, 4, 4}, {4, 0, 4, 4, 0, 10, 0, 10},
    {8, 8, 8, 8, 8, 8, 8, 8},  {8, 0, 8, 8, 0, 0, 0, 2}, {2, 2, 2, 2, 2, 2, 2, 2}, {2, 0, 2, 2, 0, 8, 0, 8},
};

// Bytes 0-7 hold the significand and bytes 8-9 hold the exponent, with the sign in the top bit of
// byte 9; the mask drops that sign.
uint32_t exponentOf(const TExtended& e) { return (e.bytes[8] | uint32_t(e.bytes[9]) << 8) & 0x7FFF; }
bool negative(const TExtended& e) { return e.bytes[9] & 0x80; }
uint64_t significandOf(const TExtended& e) {
  uint64_t s = 0;
  // Byte 7 is shifted in first and ends up highest, so bit 63 is the explicit integer bit.
  for (int i = 7; i >= 0; --i) s = s << 8 | e.bytes[i];
  return s;
}
// Shifting left by one drops the integer bit, so an infinity (all-ones exponent, fraction zero) is
// not counted as a NaN.
bool isNan(const TExtended& e) { return exponentOf(e) == 0x7FFF && (significandOf(e) << 1) != 0; }
// Bit 62 is the quiet bit; a NaN with it clear is signalling.
bool isSignalling(const TExtended& e) { return isNan(e) && !(significandOf(e) >> 62 & 1); }

// The tag of a value: 0 valid, 1 zero, 2 special (NaN, infinity, denormal,
// unsupported).
uint8_t tagOf(const TExtended& e) {
  // Example: 1.0 has exponent 0x3FFF and significand 0x8000000000000000, so it reaches the final
  // return and gets tag 0.
  const uint32_t exponent = exponentOf(e);
  const uint64_t significand = significandOf(e);
  if (exponent == 0) return significand == 0 ? 1 : 2;
  // A nonzero exponent with the integer bit clear (an unnormal) is tagged special, like NaN and
  // infinity.
  if (exponent == 0x7FFF || !(significand >> 63)) return 2;
  return 0;
}

// FXAM's class in C3 C2 C0.
uint16_t examineClass(const TExtended& e) {
  const uint32_t exponent = exponentOf(e);
  const uint64_t significand = significandOf(e);
  const bool integerBit = significand >> 63;
  if (exponent == 0x7FFF) {
    // An all-ones exponent without the integer bit is unsupported (class 0); otherwise a zero
    // fraction is infinity (C2 C0) and any other fraction is NaN (C0).
    if (!integerBit) return 0;
    return (significand << 1) ? kX87C0 : kX87C2 | kX87C0;
  }
  // Zero is C3 and a denormal is C3 C2; below, a normal number is C2 and an unnormal is 0.
  if (exponent == 0) return significand ? kX87C3 | kX87C2 : kX87C3;
  return integerBit ? kX87C2 : 0;
}

// C3 C2 C0 of a comparison: greater 000, less 001, equal 100, unordered 111.
constexpr uint16_t kUnordered = kX87C3 | kX87C2 | kX87C0;
// Only the sign of x87Compare's relation matters: negative means less, zero means equal, positive
// means greater.
uint16_t relationConditions(int relation) { return relation < 0 ? kX87C0 : relation == 0 ? kX87C3 : 0; }

// Gives the memory format for each escape's ordinary forms; the m80 and m64 forms under reg 5 and
// 7 bypass it in memoryForm.
TX87Format memoryFormat(uint8_t escape) {
  switch (escape) {
    case 0xD8:
    case 0xD9: return TX87Format::Single;
    case 0xDA:
    case 0xDB: return TX87Format::Int32;
    case 0xDC:
    case 0xDD: return TX87Format::Double;
    default: return TX87Format::Int16;
  }
}

// Runs one instruction against references to the guest state. The stack, tags and TOP change in
// place, while raised exceptions, the new EFLAGS and any memory store are held in raised_, eflags_
// and pending_ until run() commits them.
class TX87Step {
 public:
  TX87Step(const TInstruction& insn, uint32_t address, TCpuState& cpu, TFloatState& fpu, TGuestMemory& memory)
      : insn_(insn), address_(address), cpu_(cpu), memory_(memory), s_(fpu), escape_(insn.opcode),
        reg_(insn.modrm >> 3 & 7), rm_(insn.modrm & 7), memoryForm_(insn.modrm < 0xC0) {}

  // Changes cpu and fpu even when refused: the caller works on copies.
  TRunResult run();

 private:
  uint32_t top() const { return s_.top(); }
  // Maps ST(i) to a physical register as (TOP + i) mod 8; for example, with TOP 6, ST(3) is
  // physical register 1.
  uint32_t physical(uint32_t i) const { return (top() + i) & 7; }
  // The tag word holds two bits per physical register; register p uses bits 2p and 2p+1.
  uint8_t tag(uint32_t i) const { return s_.tag >> (2 * physical(i)) & 3; }
  bool empty(uint32_t i) const { return tag(i) == kEmpty; }
  const TExtended& st(uint32_t i) const { return s_.physical[physical(i)]; }
  void setTag(uint32_t p, uint8_t t) { s_.tag = uint16_t((s_.tag & ~(3u << (2 * p))) | uint32_t(t) << (2 * p)); }
  void set(uint32_t i, const TExtended& v) {
    s_.physical[physical(i)] = v;
    // Retagging from the stored value keeps the tag in step with the value, so a stored zero gets
    // tag 1 and a NaN gets tag 2.
    setTag(physical(i), tagOf(v));
  }
  // TOP is status bits 11-13; the & 7 makes the value wrap, so decrementing from 0 gives 7.
  void setTop(uint32_t t) { s_.status = uint16_t((s_.status & ~0x3800) | (t & 7) << 11); }
  void conditions(uint16_t c) { s_.status = uint16_t((s_.status & ~kX87Conditions) | (c & kX87Conditions)); }
  void conditionC1(bool on) { s_.status = uint16_t((s_.status & ~kX87C1) | (on ? kX87C1 : 0)); }
  // Exceptions are collected rather than written to status, so run() can refuse the step if any of
  // them is unmasked.
  void raise(uint16_t flags) { raised_ |= uint16_t(flags & (kX87Exceptions | kX87StackFault)); }

  // A stack fault's masked answer starts here: Invalid, the fault bit, C1
  // clear for an underflow and set for an overflow.
  void underflow() {
    raise(kX87Invalid | kX87StackFault);
    conditionC1(false);
  }
  // ST(i), or the indefinite value with an underflow when it is empty.
  TExtended operand(uint32_t i) {
    if (!empty(i)) return st(i);
    underflow();
    return kIndefinite;
  }
  void push(const TExtended& v) {
    // Push decrements TOP first, wrapping from 0 to 7, and then checks whether the new top slot is
    // empty.
    const uint32_t t = (top() - 1) & 7;
    setTop(t);
    if ((s_.tag >> (2 * t) & 3) == kEmpty) {
      s_.physical[t] = v;
    } else {
      // The slot was still in use, which is a stack overflow: the indefinite value replaces v and
      // C1 is set.
      raise(kX87Invalid | kX87StackFault);
      conditionC1(true);
      s_.physical[t] = kIndefinite;
    }
    setTag(t, tagOf(s_.physical[t]));
  }
  void pop() {
    // Only the tag is cleared; the register keeps its bytes, and TOP then moves up by one.
    setTag(physical(0), kEmpty);
    setTop(top() + 1);
  }
  // The result of a host operation: its flags, and C1 (rounded up) from it.
  void hostFlags(uint16_t status) {
    // The host status carries both exception bits and C1; raise keeps only the exception and
    // stack-fault bits.
    raise(status);
    conditionC1(status & kX87C1);
  }

  // Memory.
  uint8_t* resolve(uint32_t width, bool write) {
    // A null pointer means the width bytes at address_ are not accessible; the fault is recorded
    // in result_ and callers return at once, before any state changes.
    uint8_t* p = memory_.at(address_, width);
    if (!p) {
      result_.status = TRunStatus::MemoryFault;
      result_.faultAddress = address_;
      result_.faultWrite = write;
    }
    return p;
  }
  TRunResult unsupported() {
    result_.status = TRunStatus::Unsupported;
    return result_;
  }

  TRunResult memoryForm();
  TRunResult registerForm();
  TRunResult escapeD9Register();
  // ST(dst) = ST(dst) op other (other op ST(dst) when reversed) for the reg
  // field's arithmetic (0 add, 1 mul, 4 sub, 5 subr, 6 div, 7 divr).
  void arithmetic(uint32_t dst, const TExtended& other, bool otherValid, bool reversed);
  // FCOM/FUCOM (C3 C2 C0) of ST(0) and `other`, or FCOMI/FUCOMI (ZF PF CF).
  void compare(const TExtended& other, bool otherValid, bool ordered, bool toEflags);
  // The function of D9 E0-FF and their stack effects.
  void function(TX87Operation operation, uint32_t operands);

  const TInstruction& insn_;
  const uint32_t address_;
  TCpuState& cpu_;
  TGuestMemory& memory_;
  TFloatState& s_;
  uint32_t eflags_ = 0;
  TRunResult result_;
  uint16_t raised_ = 0;
  // A store's bytes, written when the step is kept.
  uint8_t* pendingWrite_ = nullptr;
  uint32_t pendingWidth_ = 0;
  uint8_t pending_[10] = {};
  const uint8_t escape_;
  const uint32_t reg_;
  const uint32_t rm_;
  const bool memoryForm_;
};

void TX87Step::arithmetic(uint32_t dst, const TExtended& other, bool otherValid, bool reversed) {
  // An empty destination or invalid source counts as an underflow and leaves the indefinite value
  // in ST(dst).
  if (empty(dst) || !otherValid) {
    underflow();
    set(dst, kIndefinite);
    return;
  }
  // Indexed by reg_, so only 0, 1 and 4-7 are used; 4/5 and 6/7 differ only through the reversed
  // operand order.
  static constexpr TX87Operation kByReg[8] = {TX87Operation::Add,      TX87Operation::Multiply, TX87Operation::Add,
                                              TX87Operation::Add,      TX87Operation::Subtract, TX87Operation::Subtract,
                                              TX87Operation::Divide,   TX87Operation::Divide};
  // Reversed puts other first; for example, D8 /5 computes ST(0) = ST(i) - ST(0).
  const TExtended a = reversed ? other : st(dst);
  const TExtended b = reversed ? st(dst) : other;
  TExtended r, unused;
  hostFlags(x87Operate(kByReg[reg_], a, b, s_.control, r, unused));
  set(dst, r);
}

void TX87Step::compare(const TExtended& other, bool otherValid, bool ordered, bool toEflags) {
  uint16_t c;
  // An empty ST(0) or an invalid operand gives unordered with an underflow. For NaNs, FCOM
  // (ordered) raises Invalid on any NaN, while FUCOM raises it only on a signalling NaN.
  if (empty(0) || !otherValid) {
    underflow();
    c = kUnordered;
  } else if (isNan(st(0)) || isNan(other)) {
    if (ordered || isSignalling(st(0)) || isSignalling(other)) raise(kX87Invalid);
    c = kUnordered;
  } else {
    uint16_t flags = 0;
    c = relationConditions(x87Compare(st(0), other, flags));
    raise(flags);
  }
  conditionC1(false);
  if (!toEflags) {
    // C1 was cleared just above, so this writes C3 C2 C0 with C1 zero.
    conditions(uint16_t((s_.status & kX87C1) | c));
    return;
  }
  // FCOMI maps C3 to ZF, C2 to PF and C0 to CF and clears OF, SF and AF; an unordered result sets
  // ZF, PF and CF. The value goes to eflags_, which run() copies to the CPU only on commit.
  eflags_ = (cpu_.eflags & ~(FlagOF | FlagSF | FlagAF | FlagZF | FlagPF | FlagCF)) | ((c & kX87C3) ? FlagZF : 0) |
            ((c & kX87C2) ? FlagPF : 0) | ((c & kX87C0) ? FlagCF : 0);
}

void TX87Step::function(TX87Operation operation, uint32_t operands) {
  // Both operands are read before any write; if either is empty, the host operation is skipped and
  // r and second stay indefinite.
  const TExtended a = operand(0);
  const TExtended b = operands > 1 ? operand(1) : kZero;
  const bool faulted = raised_ & kX87StackFault;
  TExtended r = kIndefinite, second = kIndefinite;
  uint16_t status = 0;
  if (!faulted) {
    status = x87Operate(operation, a, b, s_.control, r, second);
    hostFlags(status);
  }
  switch (operation) {
    // These give two results: r replaces ST(0), then second is pushed and becomes the new ST(0).
    case TX87Operation::SineCosine:
    case TX87Operation::Tangent:
    case TX87Operation::Extract:
      set(0, r);
      push(second);
      break;
    // These consume two operands and leave one result: r goes to ST(1), and the pop makes it
    // ST(0).
    case TX87Operation::Log2TimesY:
    case TX87Operation::Log2PlusOneTimesY:
    case TX87Operation::ArcTangent:
      set(1, r);
      pop();
      break;
    default: set(0, r); break;
  }
  // On a stack fault, the condition bits set by underflow are left as they are.
  if (faulted) return;
  // The partial remainders give C0 C3 C1 (quotient) and C2 (incomplete); the
  // trigonometric functions C2 (out of range).
  if (operation == TX87Operation::PartialRemainder || operation == TX87Operation::PartialRemainderIeee) {
    // The partial remainders take all four condition bits from the host status.
    conditions(status);
  } else if (operation == TX87Operation::Sine || operation == TX87Operation::Cosine ||
             operation == TX87Operation::SineCosine || operation == TX87Operation::Tangent) {
    // The trigonometric forms replace only C2; C1 from hostFlags and the other bits stay.
    conditions(uint16_t((s_.status & ~kX87C2) | (status & kX87C2)));
  }
}

TRunResult TX87Step::escapeD9Register() {
  const uint8_t m = insn_.modrm;
  // C0-C7 is FLD ST(i) and C8-CF is FXCH.
  if (m < 0xC8) {  // FLD ST(i)
    // ST(rm_) is read before push moves TOP, which would otherwise shift which register the index
    // names.
    const TExtended v = operand(rm_);
    // C1 is cleared only when the read did not fault, since underflow already cleared it; an
    // overflow inside push then sets C1.
    if (!(raised_ & kX87StackFault)) conditionC1(false);
    push(v);
    return result_;
  }
  if (m < 0xD0) {  // FXCH
    // Both values are read before either write, so the swap does not see its own output; an empty
    // side contributes the indefinite value.
    const TExtended a = operand(0), b = operand(rm_);
    set(0, b);
    set(rm_, a);
    if (!(raised_ & kX87StackFault)) conditionC1(false);
    return result_;
  }
  switch (m) {
    case 0xD0: return result_;  // FNOP
    case 0xE0:
    case 0xE1: {  // FCHS FABS
      TExtended v = operand(0);
      if (!(raised_ & kX87StackFault)) {
        // The sign is bit 7 of byte 9: FCHS flips it and FABS clears it.
        v.bytes[9] = m == 0xE0 ? uint8_t(v.bytes[9] ^ 0x80) : uint8_t(v.bytes[9] & 0x7F);
        conditionC1(false);
      }
      set(0, v);
      return result_;
    }
    case 0xE4: compare(kZero, true, true, false); return result_;  // FTST
    case 0xE5:  // FXAM
      // FXAM raises nothing, even for an empty ST(0); the sign still goes to C1, and an empty
      // register is reported as C3 C0.
      conditions(uint16_t((negative(st(0)) ? kX87C1 : 0) | (empty(0) ? kX87C3 | kX87C0 : examineClass(st(0)))));
      return result_;
    case 0xE8:
    case 0xE9:
    case 0xEA:
    case 0xEB:
    case 0xEC:
    case 0xED:
    case 0xEE: {
      // Indexed by m - 0xE8, so E8 loads one and EE loads zero.
      static constexpr TX87Operation kConstants[7] = {
          TX87Operation::LoadOne,      TX87Operation::LoadLog2Ten, TX87Operation::LoadLog2E, TX87Operation::LoadPi,
          TX87Operation::LoadLog10Two, TX87Operation::LoadLnTwo,   TX87Operation::LoadZero};
      TExtended v, unused;
      // The host status is ignored here; only the value is pushed.
      x87Operate(kConstants[m - 0xE8], kZero, kZero, s_.control, v, unused);
      conditionC1(false);
      push(v);
      return result_;
    }
    case 0xF0: function(TX87Operation::TwoToXMinus1, 1); return result_;
    case 0xF1: function(TX87Operation::Log2TimesY, 2); return result_;
    case 0xF2: function(TX87Operation::Tangent, 1); return result_;
    case 0xF3: function(TX87Operation::ArcTangent, 2); return result_;
    case 0xF4: function(TX87Operation::Extract, 1); return result_;
    case 0xF5: function(TX87Operation::PartialRemainderIeee, 2); return result_;
    case 0xF6:
    case 0xF7:  // FDECSTP FINCSTP
      // Only TOP moves, wrapping through setTop; tags and register contents stay the same.
      setTop(m == 0xF6 ? top() - 1 : top() + 1);
      conditionC1(false);
      return result_;
    case 0xF8: function(TX87Operation::PartialRemainder, 2); return result_;
    case 0xF9: function(TX87Operation::Log2PlusOneTimesY, 2); return result_;
    case 0xFA: function(TX87Operation::SquareRoot, 1); return result_;
    case 0xFB: function(TX87Operation::SineCosine, 1); return result_;
    case 0xFC: function(TX87Operation::RoundToInteger, 1); return result_;
    case 0xFD: function(TX87Operation::Scale, 2); return result_;
    case 0xFE: function(TX87Operation::Sine, 1); return result_;
    case 0xFF: function(TX87Operation::Cosine, 1); return result_;
    default: return unsupported();
  }
}

TRunResult TX87Step::registerForm() {
  const uint8_t m = insn_.modrm;
  switch (escape_) {
    case 0xD8:
    case 0xDC:
    case 0xDE: {
      // On DE only D9 (FCOMPP) is accepted; it pops once for reg 3 and once more for DE.
      if (reg_ == 2 || reg_ == 3) {  // FCOM FCOMP ST(i) (and DE D9 FCOMPP)
        if (escape_ == 0xDE && m != 0xD9) return unsupported();
        const bool valid = !empty(rm_);
        compare(st(rm_), valid, true, false);
        if (reg_ == 3) pop();
        if (escape_ == 0xDE) pop();
        return result_;
      }
      // D8 writes ST(0), while DC and DE write ST(i), and DE also pops. On DC and DE, reg 4 and 6
      // are the reversed forms; for example, DE E9 computes ST(1) = ST(1) - ST(0), then pops.
      const bool toTop = escape_ == 0xD8;
      const bool reversed = toTop ? (reg_ == 5 || reg_ == 7) : (reg_ == 4 || reg_ == 6);
      // Only the source is checked here; arithmetic checks the destination itself.
      const bool valid = !empty(toTop ? rm_ : 0);
      arithmetic(toTop ? 0 : rm_, valid ? st(toTop ? rm_ : 0) : kIndefinite, valid, reversed);
      if (escape_ == 0xDE) pop();
      return result_;
    }
    case 0xD9: return escapeD9Register();
    case 0xDA:
    case 0xDB: {
      if (escape_ == 0xDA && m == 0xE9) {  // FUCOMPP
        compare(st(1), !empty(1), false, false);
        pop();
        pop();
        return result_;
      }
      if (escape_ == 0xDB && m == 0xE2) {  // FNCLEX
        // FNCLEX keeps bits 8-14 (C0-C3 and TOP) and clears the exception flags, the stack fault,
        // the summary bit and the busy bit.
        s_.status &= 0x7F00;
        return result_;
      }
      if (escape_ == 0xDB && m == 0xE3) {  // FNINIT
        // All eight tags become empty, and TOP returns to 0 with the status; the register bytes
        // are left in place.
        s_.control = TFloatState::kInitControl;
        s_.status = 0;
        s_.tag = 0xFFFF;
        return result_;
      }
      if (escape_ == 0xDB && reg_ >= 5 && reg_ <= 6) {  // FUCOMI FCOMI
        compare(st(rm_), !empty(rm_), reg_ == 6, true);
        return result_;
      }
      if (reg_ > 3) return unsupported();
      // FCMOVB E BE U, and with DB their negations.
      static constexpr int kConditions[4] = {2, 4, 6, 10};
      // Indexed by reg_ 0-3 after the reg_ > 3 check above.
      const bool taken = conditionTrue(kConditions[reg_] + (escape_ == 0xDB), cpu_.eflags);
      // An empty operand gives an underflow and the indefinite value whether or not the move is
      // taken.
      if (empty(0) || empty(rm_)) {
        underflow();
        set(0, kIndefinite);
      } else if (taken) {
        set(0, st(rm_));
      }
      return result_;
    }
    case 0xDD:
      switch (reg_) {
        // FFREE empties the tag only; TOP and the register bytes are unchanged.
        case 0: setTag(physical(rm_), kEmpty); return result_;  // FFREE
        case 2:
        case 3: {  // FST FSTP ST(i)
          set(rm_, operand(0));
          if (!(raised_ & kX87StackFault)) conditionC1(false);
          if (reg_ == 3) pop();
          return result_;
        }
        case 4:
        case 5:  // FUCOM FUCOMP
          compare(st(rm_), !empty(rm_), false, false);
          if (reg_ == 5) pop();
          return result_;
        default: return unsupported();
      }
    default:  // DF
      if (m == 0xE0) {  // FNSTSW AX
        // Only the low 16 bits of regs[0] are replaced.
        cpu_.regs[0] = (cpu_.regs[0] & 0xFFFF0000u) | s_.status;
        return result_;
      }
      // reg 6 (FCOMIP) is the ordered compare, reg 5 (FUCOMIP) the unordered one; both pop
      // afterwards.
      if (reg_ == 5 || reg_ == 6) {  // FUCOMIP FCOMIP
        compare(st(rm_), !empty(rm_), reg_ == 6, true);
        pop();
        return result_;
      }
      return unsupported();
  }
}

TRunResult TX87Step::memoryForm() {
  // A zero width means the form is not run, and the step is refused before memory is touched. For
  // example, DD /3 (FSTP m64) has width 8 and is a write.
  const uint32_t width = kMemoryWidth[escape_ - 0xD8][reg_];
  if (!width) return unsupported();
  const bool write = (escape_ & 1) && (reg_ == 2 || reg_ == 3 || reg_ == 7);
  uint8_t* p = resolve(width, write);
  if (!p) return result_;
  const TX87Format format = memoryFormat(escape_);
  if (!(escape_ & 1)) {  // D8 DA DC DE: arithmetic with a memory operand
    TExtended v;
    // x87Load converts the memory operand to extended and reports its exceptions, which are raised
    // before the compare or arithmetic.
    const uint16_t loaded = x87Load(format, p, s_.control, v);
    raise(loaded);
    if (reg_ == 2 || reg_ == 3) {
      compare(v, true, true, false);
      if (reg_ == 3) pop();
    } else {
      // reg 5 and 7 are the reversed forms, as in the D8 register form.
      arithmetic(0, v, true, reg_ == 5 || reg_ == 7);
    }
    return result_;
  }
  // D9 DB DD DF: loads, stores, control and status.
  uint8_t out[10];
  switch (reg_) {
    case 0: {  // FLD FILD
      TExtended v;
      raise(x87Load(format, p, s_.control, v));
      conditionC1(false);
      push(v);
      return result_;
    }
    case 5:
      if (escape_ == 0xD9) {  // FLDCW
        // run() computed its unmasked set before this, so its final check still uses the masks
        // from before the load.
        s_.control = uint16_t(p[0] | p[1] << 8);
        return result_;
      }
      {  // FLD m80, FILD m64
        TExtended v;
        if (escape_ == 0xDB) {
          // The 10 bytes are copied raw, with no conversion or exception; push then tags them.
          std::memcpy(v.bytes, p, 10);
        } else {
          raise(x87Load(TX87Format::Int64, p, s_.control, v));
        }
        conditionC1(false);
        push(v);
        return result_;
      }
    case 7:
      if (escape_ == 0xD9 || escape_ == 0xDD) {  // FNSTCW FNSTSW
        const uint16_t word = escape_ == 0xD9 ? s_.control : s_.status;
        out[0] = uint8_t(word);
        out[1] = uint8_t(word >> 8);
      } else {  // FSTP m80, FISTP m64
        // On underflow, the indefinite value is stored, and the pop still happens.
        const TExtended v = operand(0);
        if (escape_ == 0xDB) {
          std::memcpy(out, v.bytes, 10);
          if (!(raised_ & kX87StackFault)) conditionC1(false);
        } else {
          const uint16_t stored = x87Store(TX87Format::Int64, v, s_.control, out);
          // After a stack fault, hostFlags is skipped so the C1 cleared by underflow stays clear,
          // but the store's exceptions are still raised.
          if (!(raised_ & kX87StackFault)) hostFlags(stored);
          else raise(stored);
        }
        pop();
      }
      break;
    default: {  // FST FSTP FIST FISTP
      const TExtended v = operand(0);
      const uint16_t stored = x87Store(format, v, s_.control, out);
      if (!(raised_ & kX87StackFault)) hostFlags(stored);
      else raise(stored);
      if (reg_ == 3) pop();
      break;
    }
  }
  // The store is buffered; run() copies it to p only after the unmasked check passes.
  pendingWrite_ = p;
  pendingWidth_ = width;
  std::memcpy(pending_, out, width);
  return result_;
}

// FNINIT, FNCLEX, FNSTCW and FNSTSW do not wait: they run with an unmasked
// exception pending, which every other instruction would first raise.
bool waits(const TInstruction& insn) {
  const uint8_t op = insn.opcode, m = insn.modrm;
  const uint32_t reg = m >> 3 & 7;
  // DB E2 (FNCLEX) and E3 (FNINIT), memory reg 7 on D9 and DD (FNSTCW, FNSTSW) and DF E0 (FNSTSW
  // AX) do not wait; every other form, including 0x9B, does.
  if (op == 0xDB) return m != 0xE2 && m != 0xE3;
  if (m < 0xC0 && (op == 0xD9 || op == 0xDD)) return reg != 7;
  return !(op == 0xDF && m == 0xE0);
}

TRunResult TX87Step::run() {
  // The step is refused without a host float unit, for an invalid instruction, or with a segment
  // override or lock prefix.
  if (!kHostFloatUnit || !insn_.valid || insn_.segment != kNoSegmentOverride || insn_.lockCount) return unsupported();
  // An exception is unmasked when its mask bit in the control word is clear.
  const uint16_t unmasked = uint16_t(~s_.control & kX87Exceptions);
  // A waiting instruction with an unmasked exception already pending is refused before anything
  // changes.
  if (waits(insn_) && (s_.status & unmasked)) return unsupported();
  if (insn_.opcode == 0x9B) return result_;  // WAIT
  // eflags_ starts as the current flags, so steps that do not compare write back the same value.
  eflags_ = cpu_.eflags;
  const TRunResult result = memoryForm_ ? memoryForm() : registerForm();
  if (result.status != TRunStatus::Ok) return result;
  // An unmasked exception refuses the step, and its exception bits, store and EFLAGS are not
  // applied.
  if (raised_ & unmasked) return unsupported();
  // Exception bits are sticky: they are ORed in and never cleared here.
  s_.status |= raised_;
  if (pendingWrite_) std::memcpy(pendingWrite_, pending_, pendingWidth_);
  cpu_.eflags = eflags_;
  return result;
}

}  // namespace

bool x87Instruction(const TInstruction& insn, TFloatAccess& access) {
  // Access is reset first, so WAIT and register forms report zero width.
  access = TFloatAccess{};
  if (insn.twoByte) return false;
  if (insn.opcode == 0x9B) return true;
  if (insn.opcode < 0xD8 || insn.opcode > 0xDF) return false;
  if (insn.modrm >= 0xC0) return true;
  const uint32_t reg = insn.modrm >> 3 & 7;
  access.width = kMemoryWidth[insn.opcode - 0xD8][reg];
  access.write = (insn.opcode & 1) && (reg == 2 || reg == 3 || reg == 7);
  // Memory forms with a zero width are rejected, and the width and write direction match what
  // memoryForm resolves.
  return access.width != 0;
}

TRunResult executeX87(const TInstruction& insn, uint32_t address, TCpuState& cpu, TFloatState& fpu,
                      TGuestMemory& memory) {
  // Each instruction gets a fresh step, so raised_, the pending store and eflags_ start empty.
  return TX87Step(insn, address, cpu, fpu, memory).run();
}

}  // namespace ryx::cpu
