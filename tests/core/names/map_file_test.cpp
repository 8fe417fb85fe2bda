// Map-file lines: the public-symbol header and the entry lines, with their
// 32- and 16-bit forms, the Idle word and names with inner blanks.
#include "core/names/map_file.h"

#include <gtest/gtest.h>

#include <string>

namespace ryx {
namespace {

// The header needs "Address" and "Publics by Value" compared case-insensitively, with any run of
// blanks or tabs between the words. The cases show the whole phrase is needed, and that
// "Addresses" or a segment-table header is rejected.
TEST(MapFileTest, PublicsHeader) {
  struct {
    const char* line;
    bool header;
  } cases[] = {
      {"  Address         Publics by Value              Rva+Base     Lib:Object", true},
      {"\tADDRESS\t\tpublics BY value", true},
      {"Address Publics by Value", true},
      {"  Address         Publics by Valu", false},  // cut before 16 characters
      {"  Addresses       Publics by Value", false},
      {"  Address", false},
      {"  Start         Length     Name                   Class", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isMapPublicsHeader(c.line), c.header) << c.line;
}

// Each case gives the expected segment, offset, count of offset digits and name. For a rejected
// line only the result is checked.
TEST(MapFileTest, EntryLines) {
  struct {
    const char* line;
    bool entry;
    uint32_t segment, offset, digits;
    const char* name;
  } cases[] = {
      {" 0001:00001000       _main                      00402000 f   main.obj", true, 1, 0x1000, 8, "_main"},
      {"\t0002:0000abcd  _data", true, 2, 0xABCD, 8, "_data"},
      {" 0001:0010   start", true, 1, 0x10, 4, "start"},
      {" 0001:00001000  Idle  _unused", true, 1, 0x1000, 8, "_unused"},
      {" 0001:00001000  idle _unused", true, 1, 0x1000, 8, "_unused"},
      {" 0001:00001000  Idler", true, 1, 0x1000, 8, "Idler"},
      {" 0001:00001000  operator new  00402000", true, 1, 0x1000, 8, "operator new"},
      {" 0001:00001000  name 1", true, 1, 0x1000, 8, "name"},  // a digit after the blank ends it
      {" 0001:00001000  name\tx", true, 1, 0x1000, 8, "name\tx"},
      {" 0001:00001000  trailing ", true, 1, 0x1000, 8, "trailing"},
      {" 0001:00001000", true, 1, 0x1000, 8, ""},
      {" 0001:001000  odd", true, 1, 0x1000, 6, "odd"},
      {" 0001:000000001  nine", true, 1, 0x1, 9, "nine"},
      {" 000a:00001000  lower", false, 0, 0, 0, ""},  // segments are upper case
      {" 001:00001000  short", false, 0, 0, 0, ""},
      {" 0001 00001000  nocolon", false, 0, 0, 0, ""},
      {"", false, 0, 0, 0, ""},
      {" 0001", false, 0, 0, 0, ""},
      {" Entry point at        0001:00000000", false, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    TMapEntry e;
    ASSERT_EQ(parseMapEntry(c.line, e), c.entry) << c.line;
    if (!c.entry) continue;
    EXPECT_EQ(e.segment, c.segment) << c.line;
    EXPECT_EQ(e.offset, c.offset) << c.line;
    // Offsets of 4, 6, 8 or 9 hex digits are accepted, with their width kept in offsetDigits,
    // while a segment needs four upper-case hex digits and a colon. A leading Idle word is dropped
    // in any case. A name runs until a blank followed by a digit or the line end, with trailing
    // blanks removed, so "Idler" and "name\tx" stay whole.
    EXPECT_EQ(e.offsetDigits, c.digits) << c.line;
    EXPECT_EQ(std::string(e.name), c.name) << c.line;
  }
}

}  // namespace
}  // namespace ryx
