// The line reader: a cursor over the text, one small function per rule.
#include "core/assembler/asm_syntax.h"

#include <cctype>
#include <cstring>

namespace ryx::assembler {
namespace {

// `number` is the register's encoding, placed in the ModRM fields.
struct NamedRegister {
  const char* name;
  RegClass cls;
  uint8_t number;
};

// "st" alone is the stack top; registerWord turns a directly following "(n)" into st(n).
constexpr NamedRegister kRegisters[] = {
    {"al", RegClass::Gen8, 0},  {"cl", RegClass::Gen8, 1},  {"dl", RegClass::Gen8, 2},  {"bl", RegClass::Gen8, 3},
    {"ah", RegClass::Gen8, 4},  {"ch", RegClass::Gen8, 5},  {"dh", RegClass::Gen8, 6},  {"bh", RegClass::Gen8, 7},
    {"ax", RegClass::Gen16, 0}, {"cx", RegClass::Gen16, 1}, {"dx", RegClass::Gen16, 2}, {"bx", RegClass::Gen16, 3},
    {"sp", RegClass::Gen16, 4}, {"bp", RegClass::Gen16, 5}, {"si", RegClass::Gen16, 6}, {"di", RegClass::Gen16, 7},
    {"eax", RegClass::Gen32, 0}, {"ecx", RegClass::Gen32, 1}, {"edx", RegClass::Gen32, 2}, {"ebx", RegClass::Gen32, 3},
    {"esp", RegClass::Gen32, 4}, {"ebp", RegClass::Gen32, 5}, {"esi", RegClass::Gen32, 6}, {"edi", RegClass::Gen32, 7},
    {"es", RegClass::Segment, 0}, {"cs", RegClass::Segment, 1}, {"ss", RegClass::Segment, 2},
    {"ds", RegClass::Segment, 3}, {"fs", RegClass::Segment, 4}, {"gs", RegClass::Segment, 5},
    {"st", RegClass::StackTop, 0},
};

// Size words in the decoder's size-class numbering.
struct SizeWord {
  const char* name;
  int size;
};
// Numbers in the decoder's size-class numbering; far is 9.
constexpr SizeWord kSizeWords[] = {{"byte", 0},   {"word", 1},   {"dword", 2}, {"qword", 3},
                                   {"single", 4}, {"double", 5}, {"tbyte", 6}, {"far", 9}};

struct PrefixWord {
  const char* name;
  uint8_t byte;
};
// rep, repz and repe share F3; repnz and repne share F2.
constexpr PrefixWord kPrefixWords[] = {{"lock", 0xF0}, {"rep", 0xF3},   {"repz", 0xF3},
                                       {"repe", 0xF3}, {"repnz", 0xF2}, {"repne", 0xF2}};

// The dot makes a decimal "10." one word.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_'; }

// Only `a` is lowered, so `b` must be lower case, as every table name is.
bool sameWord(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

// An empty range is not hex, so a letter form needs all four digits.
bool allHex(const std::string& s, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Digits of `base` in [from, to) within 32 bits. Empty string: fine.
std::string digitsValue(const std::string& s, size_t from, size_t to, unsigned base, uint32_t& out) {
  // Digits are summed in 64 bits and checked after each one, so the sum never leaves that range; a
  // character that is no hex digit gets 99, which fails any base. E.g. "1F" in base 16 gives 31,
  // and an empty range gives 0 with no error.
  uint64_t v = 0;
  for (size_t i = from; i < to; ++i) {
    char c = char(std::tolower(static_cast<unsigned char>(s[i])));
    unsigned d = c >= '0' && c <= '9' ? unsigned(c - '0') : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10) : 99;
    if (d >= base) return "'" + s + "' is not a number";
    v = v * base + d;
    if (v > 0xFFFFFFFFull) return "'" + s + "' does not fit in 32 bits";
  }
  out = uint32_t(v);
  return {};
}

class Reader {
 public:
  explicit Reader(const char* text) : p_(text) {}

  std::string line(TAsmLine& out) {
    std::string word = nextWord();
    // Blank text is "no instruction"; text starting with a non-word character reports the rest as
    // unexpected.
    if (word.empty()) return atEnd() ? "no instruction" : unexpected();
    // The loop repeats while a word matched a prefix, so "lock rep movsb" collects F0 and F3
    // before the mnemonic, up to kMaxLinePrefixes.
    for (bool prefix = true; prefix;) {
      prefix = false;
      for (const PrefixWord& w : kPrefixWords) {
        if (!sameWord(word, w.name)) continue;
        if (out.prefixCount == kMaxLinePrefixes) return "too many prefixes";
        out.prefixes[out.prefixCount++] = w.byte;
        word = nextWord();
        if (word.empty()) return "a prefix needs an instruction after it";
        prefix = true;
        break;
      }
    }
    // Lowered only after the prefixes, so the mnemonic is always lower case.
    for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    out.mnemonic = word;
    skipBlanks();
    if (atEnd()) return {};
    for (;;) {
      if (out.operandCount == kMaxLineOperands) return "too many operands";
      // Each operand is reset and given "no size word" and "no segment" before it is read, as the
      // reader only sets what it finds.
      TAsmOperand& o = out.operands[out.operandCount++];
      o = TAsmOperand();
      o.sizeWord = kNoSizeWord;
      o.segment = -1;
      if (std::string error = operand(o); !error.empty()) return error;
      skipBlanks();
      if (atEnd()) return {};
      // After an operand only a comma or the end of the line may follow.
      if (*p_ != ',') return unexpected();
      ++p_;
    }
  }

 private:
  // Skips blanks as a side effect, so the cursor is left on the next character.
  bool atEnd() {
    skipBlanks();
    return !*p_;
  }
  void skipBlanks() {
    while (*p_ == ' ' || *p_ == '\t') ++p_;
  }
  std::string unexpected() const { return std::string("unexpected '") + p_ + "'"; }

  // Empty when the cursor is on a non-word character, which callers report as unexpected.
  std::string nextWord() {
    skipBlanks();
    const char* start = p_;
    while (isWordChar(*p_)) ++p_;
    return std::string(start, p_);
  }

  // A register name, "st(n)" included; false when the word is none.
  bool registerWord(const std::string& word, TAsmRegister& r) {
    for (const NamedRegister& n : kRegisters) {
      if (!sameWord(word, n.name)) continue;
      r = {n.cls, n.number};
      // No blank may come between "st" and "(n)", and n runs from 0 to 7; the cursor then moves
      // past ")".
      if (r.cls == RegClass::StackTop && p_[0] == '(' && p_[1] >= '0' && p_[1] <= '7' && p_[2] == ')') {
        r = {RegClass::Stack, uint8_t(p_[1] - '0')};
        p_ += 3;
      }
      return true;
    }
    // crN, drN and trN with N from 0 to 7; Gen8 serves here only to mean "none of these".
    if (word.size() == 3 && word[2] >= '0' && word[2] <= '7') {
      const std::string kind = word.substr(0, 2);
      RegClass cls = sameWord(kind, "cr") ? RegClass::Control : sameWord(kind, "dr") ? RegClass::Debug
                   : sameWord(kind, "tr") ? RegClass::Test : RegClass::Gen8;
      if (cls != RegClass::Gen8) {
        r = {cls, uint8_t(word[2] - '0')};
        return true;
      }
    }
    return false;
  }

  // Tried in this order: a "0x" prefix, a trailing dot (decimal), a trailing h, a letter from
  // cdefgs and four hex digits, then plain hex. So "c1234" reads as 0x1234 in the 16-bit notation,
  // "dead" as 0xDEAD, and "10." as ten.
  std::string number(const std::string& w, uint32_t& out) {
    const size_t n = w.size();
    if (n > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) return digitsValue(w, 2, n, 16, out);
    if (n > 1 && w[n - 1] == '.') return digitsValue(w, 0, n - 1, 10, out);
    if (n > 1 && (w[n - 1] == 'h' || w[n - 1] == 'H')) return digitsValue(w, 0, n - 1, 16, out);
    if (n == 5 && std::strchr("cdefgs", w[0]) && allHex(w, 1, 5)) {
      letterNumber_ = true;
      return digitsValue(w, 1, 5, 16, out);
    }
    // An empty word means the cursor is on something that cannot start a number.
    if (w.empty()) return unexpected();
    return digitsValue(w, 0, n, 16, out);
  }

  // A number with an optional sign in front.
  std::string signedNumber(uint32_t& out) {
    skipBlanks();
    bool negative = *p_ == '-';
    if (*p_ == '-' || *p_ == '+') ++p_;
    const std::string word = nextWord();
    std::string error = number(word, out);
    digits_ = uint8_t(word.size() > 255 ? 255 : word.size());
    if (negative) out = 0u - out;
    negative_ = negative && out != 0;
    return error;
  }

  std::string operand(TAsmOperand& o) {
    // Size words, "ptr" and "seg:" may come in any order, as in "dword ptr ds:[bx]"; a segment
    // register not followed by ':' is an operand of its own, so the cursor goes back to before it.
    for (;;) {  // size words, "ptr" and a segment override, in either order
      const char* before = p_;
      std::string word = nextWord();
      bool taken = false;
      for (const SizeWord& s : kSizeWords)
        if (sameWord(word, s.name)) o.sizeWord = s.size, taken = true;
      if (sameWord(word, "ptr")) taken = true;
      TAsmRegister seg{};
      if (!taken && registerWord(word, seg) && seg.cls == RegClass::Segment) {
        skipBlanks();
        if (*p_ == ':') {
          ++p_;
          o.segment = seg.number;
          taken = true;
        }
      }
      if (!taken) {
        p_ = before;
        break;
      }
    }
    skipBlanks();
    if (*p_ == '[') {
      ++p_;
      o.type = AsmOperandType::Memory;
      return memory(o);
    }
    // Anything other than "[" after a size word or segment override is refused.
    if (o.sizeWord != kNoSizeWord || o.segment >= 0) return "a size word or segment needs a memory operand in []";
    // The decoder's name of the segment register numbers 6 and 7.
    static constexpr char kUndefinedSegment[] = "<undefined seg>";
    // Read back as segment 6, whichever of 6 and 7 the decoder printed it for.
    if (std::strncmp(p_, kUndefinedSegment, sizeof kUndefinedSegment - 1) == 0) {
      p_ += sizeof kUndefinedSegment - 1;
      o.type = AsmOperandType::Register;
      o.reg = {RegClass::Segment, 6};
      return {};
    }
    const char* before = p_;
    std::string word = nextWord();
    if (registerWord(word, o.reg)) {
      o.type = AsmOperandType::Register;
      return {};
    }
    // Not a register: back up so the sign, if any, is read with the number.
    p_ = before;
    o.type = AsmOperandType::Number;
    letterNumber_ = false;
    if (std::string error = signedNumber(o.value); !error.empty()) return error;
    o.digits = digits_;
    o.letterNumber = letterNumber_;
    o.negative = negative_;
    skipBlanks();
    // A number followed by ':' is the selector of selector:offset; it must fit 16 bits, and the
    // offset is read without a sign.
    if (*p_ != ':') return {};
    ++p_;  // selector:offset
    if (o.value > 0xFFFF) return "a far pointer's selector has 16 bits";
    o.type = AsmOperandType::FarPointer;
    o.selector = uint16_t(o.value);
    o.negative = false;
    return number(nextWord(), o.value);
  }

  // Terms joined by + and -: registers, "factor*register", numbers.
  std::string memory(TAsmOperand& o) {
    letterNumber_ = false;
    bool negative = false;
    int64_t displacement = 0;
    skipBlanks();
    if (*p_ == '-' || *p_ == '+') negative = *p_++ == '-';
    for (;;) {
      std::string word = nextWord();
      TAsmRegister r{};
      uint8_t factor = 1;
      bool isRegister = registerWord(word, r);
      skipBlanks();
      // A number followed by '*' is a factor, and a register must follow it.
      if (!isRegister && *p_ == '*') {  // factor*register
        uint32_t f = 0;
        if (std::string error = number(word, f); !error.empty()) return error;
        ++p_;
        word = nextWord();
        if (!registerWord(word, r)) return "'" + word + "' is not a register";
        isRegister = true;
        if (f != 1 && f != 2 && f != 4 && f != 8) return "a register's factor is 1, 2, 4 or 8";
        factor = uint8_t(f);
      } else if (isRegister && *p_ == '*') {  // register*factor
        ++p_;
        uint32_t f = 0;
        if (std::string error = number(nextWord(), f); !error.empty()) return error;
        if (f != 1 && f != 2 && f != 4 && f != 8) return "a register's factor is 1, 2, 4 or 8";
        factor = uint8_t(f);
      }
      if (isRegister) {
        if (negative) return "a register cannot be subtracted";
        // Only 16-bit and 32-bit general registers may address memory.
        if (r.cls != RegClass::Gen16 && r.cls != RegClass::Gen32) return "'" + word + "' cannot address memory";
        if (o.registerCount == kMaxMemoryRegisters) return "at most two registers address memory";
        o.registers[o.registerCount] = r;
        o.factors[o.registerCount++] = factor;
      } else {
        uint32_t v = 0;
        if (std::string error = number(word, v); !error.empty()) return error;
        displacement += negative ? -int64_t(v) : int64_t(v);
      }
      skipBlanks();
      if (*p_ == ']') {
        ++p_;
        o.value = uint32_t(displacement);
        o.negative = displacement < 0;
        o.letterNumber = letterNumber_;
        return {};
      }
      // Reaching the end of the text without ']' gets its own message.
      if (*p_ != '+' && *p_ != '-') return *p_ ? unexpected() : "missing ']'";
      negative = *p_++ == '-';
    }
  }

  const char* p_;
  // Set by number() for any 16-bit-notation word; cleared before each number operand and each
  // memory operand.
  bool letterNumber_ = false;
  bool negative_ = false;
  uint8_t digits_ = 0;
};

}  // namespace

// The line is reset first, so prefixCount and operandCount always start at 0.
std::string parseLine(const char* text, TAsmLine& line) {
  line = TAsmLine();
  return Reader(text).line(line);
}

}  // namespace ryx::assembler
