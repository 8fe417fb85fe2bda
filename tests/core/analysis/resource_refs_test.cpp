// The resource viewers' reference lists and the string list's search.
#include <gtest/gtest.h>

#include "core/analysis/resource_refs.h"
#include "core/resources/resource_texts.h"

namespace ryx {
namespace {

// Offset 0x410 is shown as 0x401010, which is the ":00401010" that the expected rows carry.
uint32_t address(uint32_t offset) { return offset + 0x400C00; }

std::shared_ptr<const TIdRefs> table(std::vector<TIdRef> records) {
  return std::make_shared<const TIdRefs>(std::move(records));
}

// Menu 100 has two plain uses and menu 101 has none. String 7 has one plain use, one arithmetic
// use and one logical use.
struct Tables {
  Tables() {
    tables.publishMenus(table({{100, 0x900, {{0x410, kPlainUse}, {0x480, kPlainUse}}}, {101, 0x910, {}}}));
    tables.publishStrings(table({{7, 0x920, {{0x420, kPlainUse}, {0x430, kArithmeticUse}, {0x440, kLogicalUse}}}}));
  }
  TRefTables tables;
};

// The message, if there is one, follows the rows. This lets a list with no rows but a message
// compare as a single text.
std::vector<std::string> texts(const TReferenceList& list) {
  std::vector<std::string> out;
  for (const TReferenceRow& r : list.rows) out.push_back(r.text);
  if (!list.message.empty()) out.push_back(list.message);
  return out;
}

TEST(ResourceRefsTest, MenuItemReferences) {
  Tables t;
  using V = std::vector<std::string>;
  EXPECT_EQ(texts(menuReferences(t.tables, true, 100, address)),
            (V{" 00000410  -  :00401010", " 00000480  -  :00401080"}));
  EXPECT_EQ(menuReferences(t.tables, true, 100, address).rows[1].offset, 0x480u);
  // An id that exists with no references and an id that is absent, 555, give the same message.
  EXPECT_EQ(texts(menuReferences(t.tables, true, 101, address)), V{resource_texts::kNoReference});
  EXPECT_EQ(texts(menuReferences(t.tables, true, 555, address)), V{resource_texts::kNoReference});
  EXPECT_EQ(texts(menuReferences(t.tables, false, 0, address)), V{resource_texts::kNoMenuItem});
  // Any of the string, import and menu tables still being written.
  for (TRefTable busy : {TRefTable::MenuRefs, TRefTable::StrRefs, TRefTable::ImpRefs}) {
    Tables s;
    if (busy == TRefTable::MenuRefs) s.tables.publishMenus(nullptr);
    if (busy == TRefTable::StrRefs) s.tables.publishStrings(nullptr);
    if (busy == TRefTable::ImpRefs) s.tables.publish(std::shared_ptr<const TImpRefs>());
    EXPECT_EQ(texts(menuReferences(s.tables, false, 0, address)), V{resource_texts::kStillScanning});
  }
}

TEST(ResourceRefsTest, StringReferencesFilteredByUse) {
  Tables t;
  using V = std::vector<std::string>;
  struct Case {
    uint32_t hidden;
    V rows;
  };
  // hidden is a mask in which each set bit drops the rows of that use. The plain use at 0x420 is
  // kept in every case.
  const Case cases[] = {
      {0, {" 00000420  -  :00401020", " 00000430  -  :00401030", " 00000440  -  :00401040"}},
      {kArithmeticUse, {" 00000420  -  :00401020", " 00000440  -  :00401040"}},
      {kLogicalUse, {" 00000420  -  :00401020", " 00000430  -  :00401030"}},
      {kArithmeticUse | kLogicalUse, {" 00000420  -  :00401020"}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(stringReferences(t.tables, 7, c.hidden, address)), c.rows) << c.hidden;
  // An unknown id yields neither rows nor a message.
  EXPECT_EQ(texts(stringReferences(t.tables, 8, 0, address)), V{});
  t.tables.publishStrings(nullptr);
  EXPECT_EQ(texts(stringReferences(t.tables, 7, 0, address)), V{resource_texts::kStillScanningStrings});
  EXPECT_FALSE(stringTablesReady(t.tables));
}

TEST(ResourceRefsTest, StringLinePrefix) {
  // The identifier appears both as four hex digits and as five zero-padded decimal digits.
  EXPECT_EQ(stringLinePrefix(1), "ID 0x0001 (00001): ");
  EXPECT_EQ(stringLinePrefix(0xFFFF), "ID 0xFFFF (65535): ");
}

TEST(ResourceRefsTest, FindStringLine) {
  const std::vector<std::string> lines = {"Open file", "Save", "open again", "Exit"};
  struct Case {
    int selected;
    const char* phrase;
    int found;
  };
  const Case cases[] = {
      {-1, "OPEN", 0},     // no selection: from the first line, any case
      {0, "open", 2},      // the line after the selection
      {2, "open", 0},      // wraps round
      {3, "open", 0},      // the last line continues at the first
      {1, "save", 1},      // all lines once: back at the selection
      {0, "ID 0x", -1},    // the identifier prefix is not searched
      {0, "missing", -1},
      {0, "", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(findStringLine(lines, c.selected, c.phrase), c.found) << c.selected << c.phrase;
  // An empty list yields -1 even when nothing is selected.
  EXPECT_EQ(findStringLine({}, -1, "x"), -1);
}

}  // namespace
}  // namespace ryx
