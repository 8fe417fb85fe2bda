// The reference records of project files: what is written reads back, and a
// record whose count its bytes cannot hold is refused.
#include "core/project/reference_records.h"

#include <gtest/gtest.h>

namespace ryx::test {
namespace {

// Lays out each word as four little-endian bytes.
std::vector<uint8_t> bytesOf(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
  return out;
}

// An import record is three u32 fields and a u32 count (16 bytes) plus 4 per use: 16 + 3 × 4 = 28.
// An identifier record is id, text offset and count (12 bytes) plus 5 per use: 12 + 2 × 5 = 22.
TEST(ReferenceRecords, WrittenRecordsReadBack) {
  TImpRef imp{0x7B64FB4C, 0x1234, 0x80000011, {0x400, 0x400, 0x9000}};
  TIdRef id{0xFFFFFF9C, 0x5678, {{0x410, kPlainUse}, {0x420, kLogicalUse}}};
  std::vector<uint8_t> bytes;
  writeImpRef(imp, bytes);
  ASSERT_EQ(bytes.size(), 16u + 12u);
  writeIdRef(id, bytes);
  ASSERT_EQ(bytes.size(), 28u + 12u + 10u);

  // The reader is given both records but reports 28 bytes consumed, so it stops at the end of the
  // first.
  auto readImp = readImpRef(bytes.data(), uint32_t(bytes.size()));
  ASSERT_TRUE(readImp);
  EXPECT_EQ(readImp->record, imp);
  EXPECT_EQ(readImp->size, 28u);
  auto readId = readIdRef(bytes.data() + 28, uint32_t(bytes.size() - 28));
  ASSERT_TRUE(readId);
  EXPECT_EQ(readId->record, id);
  EXPECT_EQ(readId->size, 22u);
}

TEST(ReferenceRecords, CountsTheBytesCannotHoldAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool imports;  // else a string or menu record
    bool accepted;
  };
  // One identifier use is a u32 address followed by one kind byte.
  std::vector<uint8_t> oneIdUse = bytesOf({1, 2, 1, 0x400});
  oneIdUse.push_back(1);
  // A record is accepted only when the bytes after its header hold every use its count announces.
  // A count of 0 may end the data exactly. A missing use, a cut kind byte, a cut header or a count
  // far above the bytes left is refused.
  const Case cases[] = {
      {"import with one use", bytesOf({1, 2, 3, 1, 0x400}), true, true},
      {"import without uses, ending the data", bytesOf({1, 2, 3, 0}), true, true},
      {"identifier without uses, ending the data", bytesOf({1, 2, 0}), false, true},
      {"import missing a use", bytesOf({1, 2, 3, 2, 0x400}), true, false},
      {"import count above the bytes left", bytesOf({1, 2, 3, 0xFFFFFFFF, 0}), true, false},
      {"import header cut", bytesOf({1, 2, 3}), true, false},
      {"identifier with one use", oneIdUse, false, true},
      {"identifier use cut", bytesOf({1, 2, 1, 0x400}), false, false},
      {"identifier count above the bytes left", bytesOf({1, 2, 0x7FFFFFFF, 0}), false, false},
      {"nothing", {}, false, false},
  };
  for (const Case& c : cases) {
    const uint32_t size = uint32_t(c.bytes.size());
    const bool read = c.imports ? bool(readImpRef(c.bytes.data(), size)) : bool(readIdRef(c.bytes.data(), size));
    EXPECT_EQ(read, c.accepted) << c.name;
  }
}

}  // namespace
}  // namespace ryx::test
