// Emulated functions called as a guest calls them: arguments on the guest
// stack, results in EAX and guest memory. Rounding, buffer sizes, bad guest
// pointers and the heap's contents across a move are where they go wrong.
#include <gtest/gtest.h>

#include <cstring>

#include "../flat_target.h"
#include "core/tracer/winapi/api_table.h"

namespace ryx::winapi {
namespace {

using test::TFlatTarget;

constexpr uint32_t kData = TFlatTarget::kBase + 0x2100;  // texts the cases point at
constexpr uint32_t kOut = TFlatTarget::kBase + 0x2800;   // a buffer the functions write
constexpr uint32_t kBad = 0x12345678;                    // no guest memory

// Each test builds a fresh entry-point frame with API emulation on, and places its texts in the
// target's bytes.
class ApiFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    regs.emulateApi = true;
    regs.initEntryPoint(target);
    // Bytes 0 to 3 hold the narrow "abc" with its zero; from kData + 4 come 20 bytes of UTF-16
    // text with its zero unit, used by the path, command-line and string cases.
    std::memcpy(target.bytes.data() + (kData - TFlatTarget::kBase), "abc\0a\0 \0\"\0b\0 \0c\0\"\0 \0d\0\0", 24);
  }
  // Calls module!name with the arguments; EAX after the call.
  uint32_t call(const char* module, const char* name, std::vector<uint32_t> args) {
    // The arguments go above the return address at ESP, the first at ESP + 4; ESP itself is not
    // moved, so every call writes the same frame.
    const uint32_t esp = regs.reg(4);
    for (size_t i = 0; i < args.size(); ++i) regs.writeStack(esp + 4 + 4 * uint32_t(i) - regs.stackBase, args[i]);
    // An unknown name gives null; the EXPECT names it and nothing runs.
    const TApiFunction* f = findFunction(*familyOf(module), name);
    EXPECT_NE(f, nullptr) << name;
    // A new TApiCall is built for each call, yet GetLastError sees earlier calls' errors, so state
    // such as the last error and the heap is kept outside it.
    TApiCall c(regs, target, target.bytes.data(), *regs.process());
    if (f) f->run(c);
    return c.eax;
  }
  // out turns a guest address into an offset in the target's bytes and reads the dword there.
  uint32_t out(uint32_t at) const { return target.dword(at - TFlatTarget::kBase); }

  TFlatTarget target;
  TFixedRegs regs;
};

// The product is formed wider than 32 bits and halves round away from zero, the sign coming from
// all three: 7/2 = 3.5 gives 4, 7/-2 gives -4, and (-7)(-1)/(-2) gives -4. 2^20 * 2^20 / 2^10 =
// 2^30 needs the 40-bit product; a zero divisor and a quotient beyond int32 both give -1.
TEST_F(ApiFunctions, MulDivRoundsHalfAwayFromZero) {
  struct Case {
    int32_t a, b, d, expected;
  };
  for (const Case& c : {Case{7, 1, 2, 4}, Case{-7, 1, 2, -4}, Case{7, 1, -2, -4}, Case{-7, -1, -2, -4},
                        Case{1 << 20, 1 << 20, 1 << 10, 1 << 30}, Case{5, 5, 0, -1},
                        Case{0x7FFFFFFF, 4, 1, -1}}) {
    SCOPED_TRACE(std::to_string(c.a) + "*" + std::to_string(c.b) + "/" + std::to_string(c.d));
    EXPECT_EQ(int32_t(call("kernel32.dll", "MulDiv", {uint32_t(c.a), uint32_t(c.b), uint32_t(c.d)})), c.expected);
  }
}

TEST_F(ApiFunctions, TextsAndBuffers) {
  EXPECT_EQ(call("kernel32.dll", "lstrlenA", {kData}), 3u);
  EXPECT_EQ(call("kernel32.dll", "lstrlenA", {kBad}), 0u) << "a bad pointer reads nothing";
  // MultiByteToWideChar: a size of 0 asks for the length, with the zero.
  EXPECT_EQ(call("kernel32.dll", "MultiByteToWideChar", {0, 0, kData, 0xFFFFFFFF, kOut, 0}), 4u);
  EXPECT_EQ(call("kernel32.dll", "MultiByteToWideChar", {0, 0, kData, 0xFFFFFFFF, kOut, 3}), 0u);
  EXPECT_EQ(call("kernel32.dll", "GetLastError", {}), 122u);
  EXPECT_EQ(call("kernel32.dll", "MultiByteToWideChar", {0, 0, kData, 0xFFFFFFFF, kOut, 4}), 4u);
  // The first dword holds 'a' and 'b' as UTF-16 units 0x0061 and 0x0062.
  EXPECT_EQ(out(kOut), 0x00620061u);
  EXPECT_EQ(call("kernel32.dll", "IsBadReadPtr", {kData, 16}), 0u);
  EXPECT_EQ(call("kernel32.dll", "IsBadReadPtr", {kBad, 1}), 1u);
  // kData + 4 holds a UTF-16 text whose zero lies within the 100 units.
  EXPECT_EQ(call("kernel32.dll", "IsBadStringPtrW", {kData + 4, 100}), 0u);
  // GetModuleFileNameA cuts to the buffer and terminates it.
  EXPECT_EQ(call("kernel32.dll", "GetModuleFileNameA", {0, kOut, 4}), 3u);
  EXPECT_EQ(out(kOut), 0x005C3A43u);  // "C:\" and its zero
}

// Wine's own programs format texts for their debug channels before they ask
// whether anything is printed: the copy must outlive the caller's buffer.
TEST_F(ApiFunctions, DebugChannelsAreOffAndTheirTextsCopied) {
  // Flags 0 mean nothing is printed on this channel.
  EXPECT_EQ(call("ntdll.dll", "__wine_dbg_get_channel_flags", {kOut}), 0u);
  const uint32_t copy = call("ntdll.dll", "__wine_dbg_strdup", {kData});
  ASSERT_NE(copy, 0u);
  EXPECT_NE(copy, kData);
  // Overwriting the source with 'x' shows that the result is a copy that no longer depends on the
  // caller's buffer.
  std::memset(target.bytes.data() + (kData - TFlatTarget::kBase), 'x', 3);
  TApiCall reader(regs, target, target.bytes.data(), *regs.process());
  std::string text;
  ASSERT_TRUE(reader.text(copy, text));
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(call("ntdll.dll", "__wine_dbg_strdup", {kBad}), 0u) << "a bad pointer copies nothing";
  // The output call returns the length of the text it was given, 3 for "abc".
  EXPECT_EQ(call("ntdll.dll", "__wine_dbg_output", {copy}), 3u);
  EXPECT_EQ(call("ntdll.dll", "__wine_dbg_header", {0, kOut, kData}), 0xFFFFFFFFu);
}

// The current directory has 23 characters; with the separator and the 9 of `a "b c" d` that makes
// 33, and 34 with the zero, which is what a buffer of 4 is told it needs.
TEST_F(ApiFunctions, FullPathsAndRectangles) {
  // kData + 4 holds the UTF-16 text `a "b c" d`, a name relative to the
  // current directory "C:\Program Files\Traced".
  EXPECT_EQ(call("kernel32.dll", "GetFullPathNameW", {kData + 4, 4, kOut, 0}), 34u) << "the size it needs";
  EXPECT_EQ(call("kernel32.dll", "GetFullPathNameW", {kData + 4, 64, kOut, kOut + 0x100}), 33u);
  EXPECT_EQ(out(kOut), 0x003A0043u);                        // "C:"
  // The file part starts after the last separator, 24 units into the buffer, 2 bytes each.
  EXPECT_EQ(out(kOut + 0x100), kOut + 2 * 24) << "the file part";
  EXPECT_EQ(call("kernel32.dll", "GetFullPathNameW", {kBad, 64, kOut, 0}), 0u);

  // Rectangles are left, top, right, bottom; the second case only shares an edge, so the result is
  // empty, written as zeros, and the call returns 0.
  struct Case {
    int32_t a[4], b[4], expected[4];
    uint32_t result;
  };
  for (const Case& c : {Case{{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, 1},
                        Case{{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, 0},
                        Case{{-5, -5, 5, 5}, {-10, 0, 0, 10}, {-5, 0, 0, 5}, 1}}) {
    // Both rectangles go past the texts, at kData + 0x40 and kData + 0x50.
    std::memcpy(target.bytes.data() + (kData + 0x40 - TFlatTarget::kBase), c.a, 16);
    std::memcpy(target.bytes.data() + (kData + 0x50 - TFlatTarget::kBase), c.b, 16);
    EXPECT_EQ(call("user32.dll", "IntersectRect", {kOut, kData + 0x40, kData + 0x50}), c.result);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(int32_t(out(kOut + 4 * i)), c.expected[i]) << i;
  }
  EXPECT_EQ(call("user32.dll", "IntersectRect", {kOut, kBad, kData + 0x50}), 0u);
}

TEST_F(ApiFunctions, CommandLineSplitsAtBlanksOutsideQuotes) {
  // The count goes to kOut; the result is a guest array of pointers to UTF-16 words, and the blank
  // inside the quotes stays within "b c".
  const uint32_t argv = call("shell32.dll", "CommandLineToArgvW", {kData + 4, kOut});
  ASSERT_NE(argv, 0u);
  EXPECT_EQ(out(kOut), 3u);
  TApiCall c(regs, target, target.bytes.data(), *regs.process());
  std::string words[3];
  for (uint32_t i = 0; i < 3; ++i) c.wideText(c.u32(argv + 4 * i), words[i]);
  EXPECT_EQ(words[0], "a");
  EXPECT_EQ(words[1], "b c");
  EXPECT_EQ(words[2], "d");
  // The array ends with a null pointer after the three words.
  EXPECT_EQ(c.u32(argv + 12, 1), 0u);
}

// Only the traced program opens, and only for reading: another path fails with error 2 and write
// access with error 5. Reads come from the target's bytes at the file pointer.
TEST_F(ApiFunctions, TheOnlyFileIsTheTracedProgramToRead) {
  const uint32_t path = kData + 0x100, other = kData + 0x180;
  std::strcpy(reinterpret_cast<char*>(target.bytes.data()) + (path - TFlatTarget::kBase), "c:\\program files\\traced\\program.exe");
  std::strcpy(reinterpret_cast<char*>(target.bytes.data()) + (other - TFlatTarget::kBase), "C:\\windows\\win.ini");
  // setDword writes at offset 0x1F0 of the file's bytes, which the seek below reads back.
  target.setDword(0x1F0, 0x44434241);
  constexpr uint32_t kRead = 0x80000000, kWrite = 0x40000000, kInvalid = 0xFFFFFFFF;
  EXPECT_EQ(call("kernel32.dll", "CreateFileA", {other, kRead, 0, 0, 3, 0, 0}), kInvalid);
  EXPECT_EQ(call("kernel32.dll", "GetLastError", {}), 2u);
  EXPECT_EQ(call("kernel32.dll", "CreateFileA", {path, kWrite, 0, 0, 3, 0, 0}), kInvalid) << "nothing is written";
  EXPECT_EQ(call("kernel32.dll", "GetLastError", {}), 5u);
  const uint32_t file = call("kernel32.dll", "CreateFileA", {path, kRead, 0, 0, 3, 0, 0});
  ASSERT_NE(file, kInvalid) << "found without regard to case";
  EXPECT_EQ(call("kernel32.dll", "GetFileSize", {file, 0}), target.fileSize());
  EXPECT_EQ(call("kernel32.dll", "SetFilePointer", {file, 0x1F0, 0, 0}), 0x1F0u);
  EXPECT_EQ(call("kernel32.dll", "ReadFile", {file, kOut, 4, kOut + 8, 0}), 1u);
  EXPECT_EQ(out(kOut), 0x44434241u);
  EXPECT_EQ(out(kOut + 8), 4u);
  // Method 2 seeks from the end, so -2 leaves 2 bytes, and a read of 100 gets only those.
  EXPECT_EQ(call("kernel32.dll", "SetFilePointer", {file, uint32_t(-2), 0, 2}), target.fileSize() - 2);
  EXPECT_EQ(call("kernel32.dll", "ReadFile", {file, kOut, 100, kOut + 8, 0}), 1u);
  EXPECT_EQ(out(kOut + 8), 2u) << "a read stops at the end of the file";
  // At the end nothing is copied, so the bad buffer is never touched and the read succeeds.
  EXPECT_EQ(call("kernel32.dll", "ReadFile", {file, kBad, 100, kOut + 8, 0}), 1u) << "nothing left to read";
  EXPECT_EQ(call("kernel32.dll", "SetFilePointer", {file, 0, 0, 0}), 0u);
  EXPECT_EQ(call("kernel32.dll", "ReadFile", {file, kBad, 4, 0, 0}), 0u) << "a bad buffer fails the read";
  EXPECT_EQ(call("kernel32.dll", "CloseHandle", {file}), 1u);
  // After CloseHandle the handle is unknown, giving error 6.
  EXPECT_EQ(call("kernel32.dll", "ReadFile", {file, kOut, 4, 0, 0}), 0u);
  EXPECT_EQ(call("kernel32.dll", "GetLastError", {}), 6u);
}

// Flag 8 zeroes the block, so its last dword, at block + 12, reads 0. A larger size may put the
// block elsewhere; its first dword must follow it, and HeapSize reports the size asked for.
TEST_F(ApiFunctions, HeapBlocksKeepTheirContentsWhenTheyMove) {
  const uint32_t heap = call("kernel32.dll", "GetProcessHeap", {});
  const uint32_t block = call("kernel32.dll", "HeapAlloc", {heap, 8, 16});
  ASSERT_NE(block, 0u);
  TApiCall c(regs, target, target.bytes.data(), *regs.process());
  EXPECT_EQ(c.u32(block + 12, 1), 0u) << "HEAP_ZERO_MEMORY";
  c.put32(block, 0xCAFEF00D);
  const uint32_t moved = call("kernel32.dll", "HeapReAlloc", {heap, 0, block, 4000});
  ASSERT_NE(moved, 0u);
  EXPECT_EQ(c.u32(moved), 0xCAFEF00Du);
  EXPECT_EQ(call("kernel32.dll", "HeapSize", {heap, 0, moved}), 4000u);
  // 0x7FFFFFFF bytes is more than the heap allows, so the allocation returns 0.
  EXPECT_EQ(call("kernel32.dll", "HeapAlloc", {heap, 0, 0x7FFFFFFF}), 0u) << "beyond the heap's cap";
  EXPECT_EQ(call("msvcrt.dll", "realloc", {moved, 0x7FFFFFFF}), 0u);
  EXPECT_EQ(c.u32(moved), 0xCAFEF00Du) << "a failed move keeps the block";
}

// Texts at kText: UTF-16 when wide, else bytes, each with its zero.
constexpr uint32_t kText = TFlatTarget::kBase + 0x2400;

// put stores a text and its zero at a guest address; wide texts get a zero high byte per unit, so
// only single-byte characters are placed.
class ApiTexts : public ApiFunctions {
 protected:
  uint32_t put(uint32_t at, const std::string& text, bool wide) {
    // i runs one past the text to write the terminating zero.
    for (size_t i = 0; i <= text.size(); ++i) {
      const uint8_t ch = i < text.size() ? uint8_t(text[i]) : 0;
      target.bytes[at - TFlatTarget::kBase + (wide ? 2 * i : i)] = ch;
      if (wide) target.bytes[at - TFlatTarget::kBase + 2 * i + 1] = 0;
    }
    return at;
  }
};

TEST_F(ApiTexts, WideStringsCompareAndSearchByUnits) {
  const uint32_t a = put(kText, "Hello World", true), b = put(kText + 0x40, "hello world", true);
  EXPECT_EQ(call("msvcrt.dll", "wcslen", {a}), 11u);
  // 'H' (0x48) sorts before 'h' (0x68), so wcscmp returns -1; the case-insensitive compare finds
  // them equal, and "Hel" matches "HEL" in the first 3 units.
  EXPECT_EQ(call("msvcrt.dll", "wcscmp", {a, b}), 0xFFFFFFFFu);
  EXPECT_EQ(call("msvcrt.dll", "_wcsicmp", {a, b}), 0u);
  EXPECT_EQ(call("msvcrt.dll", "_wcsnicmp", {a, put(kText + 0x80, "HELP", true), 3}), 0u);
  // Results are guest addresses 2 bytes per unit: the last 'o' is unit 7, "World" starts at unit
  // 6, and the zero at unit 11.
  EXPECT_EQ(call("msvcrt.dll", "wcsrchr", {a, 'o'}), a + 2 * 7);
  EXPECT_EQ(call("msvcrt.dll", "wcsstr", {a, put(kText + 0x80, "World", true)}), a + 2 * 6);
  EXPECT_EQ(call("msvcrt.dll", "wcschr", {a, 0}), a + 2 * 11) << "the zero is found too";
  EXPECT_EQ(call("msvcrt.dll", "wcslen", {kBad}), 0u) << "a bad pointer reads nothing";
  // Base 0 takes the prefix: the blank is skipped, then "-0x1F" is read as -31 and reading stops
  // at '!', unit 6.
  EXPECT_EQ(call("msvcrt.dll", "wcstol", {put(kText + 0x80, " -0x1F!", true), kOut, 0}), uint32_t(-31));
  EXPECT_EQ(out(kOut), kText + 0x80 + 2 * 6) << "the end points at the first unread unit";
  EXPECT_EQ(call("msvcrt.dll", "wcstol", {kText + 0x80, kOut, 99}), 0u) << "a base beyond 36 reads nothing";
}

TEST_F(ApiTexts, ScanfStoresThroughTheGuestPointers) {
  const uint32_t args = kOut + 0x100;
  TApiCall c(regs, target, target.bytes.data(), *regs.process());
  struct Case {
    const char *input, *format;
    uint32_t stored, first, second;
  };
  // The return counts stored values: "%*s" skips a word without storing or using a pointer, so 5
  // goes to the first; input that ends before any conversion gives -1, a mismatch at the start
  // gives 0; %n stores the 4 characters read so far without counting.
  for (const Case& k : {Case{"12 34", "%d %d", 2, 12, 34}, Case{"0x1f,-7", "%i,%d", 2, 31, uint32_t(-7)},
                        Case{"ab 5", "%*s %u", 1, 5, 0}, Case{"   ", "%d", 0xFFFFFFFF, 0, 0},
                        Case{"x9", "%d", 0, 0, 0}, Case{"100%", "%d%%%n", 1, 100, 4}}) {
    SCOPED_TRACE(std::string(k.input) + " / " + k.format);
    // Both outputs are cleared first, so a value not stored reads 0.
    c.put32(kOut, 0), c.put32(kOut + 4, 0);
    c.put32(args, kOut), c.put32(args + 4, kOut + 4);
    EXPECT_EQ(call("ucrtbase.dll", "__stdio_common_vsscanf",
                   {0, 0, put(kText, k.input, false), 0xFFFFFFFF, put(kText + 0x80, k.format, false), 0, args}), k.stored);
    EXPECT_EQ(out(kOut), k.first);
    EXPECT_EQ(out(kOut + 4), k.second);
  }
  // The first pointer is made bad: the conversion still counts 1.
  c.put32(args, kBad);
  EXPECT_EQ(call("msvcrt.dll", "vsscanf", {put(kText, "5", false), put(kText + 0x80, "%d", false), args}), 1u)
      << "a store through a bad pointer writes nothing";
}

TEST_F(ApiTexts, TheSandboxAnswersWithFixedFacts) {
  // The program is the one file a search finds.
  EXPECT_EQ(call("kernel32.dll", "FindFirstFileW", {put(kText, "c:\\program files\\traced\\*.exe", true), kOut}), 0x7F00u);
  EXPECT_EQ(call("kernel32.dll", "FindNextFileW", {0x7F00, kOut}), 0u);
  EXPECT_EQ(call("kernel32.dll", "GetLastError", {}), 18u);
  EXPECT_EQ(call("kernel32.dll", "FindFirstFileW", {put(kText, "C:\\windows\\*", true), kOut}), 0xFFFFFFFFu);
  EXPECT_EQ(call("kernel32.dll", "FindFirstFileW", {put(kText, "*", true), kBad}), 0xFFFFFFFFu);
  // One user; a short buffer gets the size it needs.
  TApiCall c(regs, target, target.bytes.data(), *regs.process());
  // The size is in and out: 4 units are too few, so the call fails and asks for 12 with the zero;
  // the retry succeeds and leaves 11, the length without it.
  c.put32(kOut, 4);
  EXPECT_EQ(call("secur32.dll", "GetUserNameExW", {2, kOut + 8, kOut}), 0u);
  EXPECT_EQ(out(kOut), 12u);
  EXPECT_EQ(call("secur32.dll", "GetUserNameExW", {2, kOut + 8, kOut}), 1u);
  EXPECT_EQ(out(kOut), 11u);
  EXPECT_EQ(call("secur32.dll", "GetUserNameExW", {2, kBad, kOut}), 0u);
  // libgcc's DLL is not loaded: MinGW's start-up then gives its frame
  // tables to the program's own unwinder.
  EXPECT_EQ(call("kernel32.dll", "GetModuleHandleA", {put(kText, "libgcc_s_dw2-1.dll", false)}), 0u);
  EXPECT_EQ(call("kernel32.dll", "GetLastError", {}), 126u);
  // KERNEL32.dll is found in spite of its case.
  EXPECT_NE(call("kernel32.dll", "GetModuleHandleW", {put(kText, "KERNEL32.dll", true)}), 0u);
  // Networking without adapters.
  EXPECT_EQ(call("ws2_32.dll", "WSAStartup", {0x0202, kOut}), 0u);
  // Both version words at the start of the result are set to 0x0202.
  EXPECT_EQ(out(kOut), 0x02020202u);
  // A bad result pointer gives 10014, and the adapter query returns 232 rather than a list.
  EXPECT_EQ(call("ws2_32.dll", "WSAStartup", {0x0202, kBad}), 10014u);
  EXPECT_EQ(call("iphlpapi.dll", "GetAdaptersAddresses", {0, 0, 0, kOut, kOut + 4}), 232u);
}

// Window texts are not kept, so they read back empty; a file's title is
// what follows the path's last separator, or the size a short buffer needs.
TEST_F(ApiTexts, WindowTextsAndFileTitles) {
  TApiCall c(regs, target, target.bytes.data(), *regs.process());
  // kOut is filled with 0xFFFFFFFF first, so the read-back shows which units were written.
  c.put32(kOut, 0xFFFFFFFF);
  EXPECT_EQ(call("user32.dll", "GetWindowTextLengthW", {0x1000}), 0u);
  EXPECT_EQ(call("user32.dll", "GetWindowTextW", {0x1000, kOut, 10}), 0u);
  // Only the first unit becomes zero; the second keeps 0xFFFF.
  EXPECT_EQ(out(kOut), 0xFFFF0000u) << "an empty text, terminated";
  const uint32_t path = put(kText, "C:\\notes\\todo.txt", true);
  EXPECT_EQ(call("comdlg32.dll", "GetFileTitleW", {path, kOut, 20}), 0u);
  EXPECT_EQ(out(kOut), 0x006F0074u);  // "to"
  EXPECT_EQ(call("comdlg32.dll", "GetFileTitleW", {path, kOut, 3}), 9u);
  // A name with no separator is its own title.
  EXPECT_EQ(call("comdlg32.dll", "GetFileTitleA", {put(kText, "readme", false), kOut, 20}), 0u);
  EXPECT_EQ(out(kOut), 0x64616572u);  // "read"
  EXPECT_EQ(call("comdlg32.dll", "GetFileTitleW", {kBad, kOut, 20}), 0xFFFFFFFFu);
}

// stdcall functions the import libraries do not list remove a dword per
// argument; C functions of stdcall modules remove none.
TEST(ApiTable, ArgumentBytesByConvention) {
  struct Case {
    const char *module, *name;
    uint32_t bytes;
  };
  // 52 bytes for CreateToolbarEx are 13 dword arguments, 8 for doWinMain are 2; the variadic
  // wsprintfW and the C functions remove none.
  for (const Case& k : {Case{"kernel32.dll", "InterlockedIncrement", 4}, Case{"kernel32.dll", "ExitProcess", 4},
                        Case{"user32.dll", "wsprintfW", 0}, Case{"ntdll.dll", "__wine_dbg_header", 0},
                        Case{"msvcrt.dll", "qsort", 0}, Case{"hhctrl.ocx", "doWinMain", 8},
                        Case{"comctl32.dll", "CreateToolbarEx", 52}}) {
    SCOPED_TRACE(k.name);
    const TApiFamily* family = familyOf(k.module);
    ASSERT_NE(family, nullptr);
    const TApiFunction* f = findFunction(*family, k.name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(bytesRemoved(*family, *f), k.bytes);
  }
}

}  // namespace
}  // namespace ryx::winapi
