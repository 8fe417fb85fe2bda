// The name dialog's edit: what OK does to the store, without holding
// the store's lock while the dialog is open; the store's key of a file offset.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

#include "core/names/name_edit.h"
#include "../pe_builder.h"

namespace ryx {
namespace {

constexpr uint32_t kAt = 0x401000;

struct ApplyCase {
  const char* what;
  const char* before;  // the name when the dialog opens, null for none
  std::string field;
  bool changed;        // ProjectChanged
  const char* after;   // null: no name afterwards
};

void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.what; }

class NameEditApply : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(NameEditApply, ChangesTheStoreOnlyForANewText) {
  const ApplyCase& c = GetParam();
  TCommentContainer store;
  store.add(kAt - 1, "neighbour", 0);
  if (c.before) store.add(kAt, c.before, 0);
  TNameEdit edit(store, kAt);
  EXPECT_EQ(edit.found(), c.before != nullptr);
  EXPECT_EQ(edit.oldText(), c.before ? c.before : "");

  EXPECT_EQ(edit.apply(c.field), c.changed);
  std::optional<std::string> after = store.textOf(kAt);
  ASSERT_EQ(after.has_value(), c.after != nullptr);
  if (c.after) {
    EXPECT_EQ(*after, c.after);
  }
  EXPECT_EQ(store.textOf(kAt - 1), std::string("neighbour"));
}

const std::string k300(300, 'x');
const std::string k254(254, 'x');  // what the store keeps of k300

INSTANTIATE_TEST_SUITE_P(Table, NameEditApply, ::testing::Values(
    ApplyCase{"new name", nullptr, "start", true, "start"},
    ApplyCase{"new, left empty", nullptr, "", false, nullptr},
    ApplyCase{"edited", "old", "new", true, "new"},
    ApplyCase{"case differs", "old", "Old", true, "Old"},
    ApplyCase{"unchanged", "old", "old", false, "old"},
    ApplyCase{"emptied removes the name", "old", "", true, nullptr},
    ApplyCase{"long field, stored cut", nullptr, k300, true, k254.c_str()},
    ApplyCase{"long field beginning with the stored name", k254.c_str(), k300, false, k254.c_str()}));

TEST(NameEdit, HoldsNoLockWhileTheDialogIsOpen) {
  TCommentContainer store;
  store.add(kAt, "old", 0);
  TNameEdit edit(store, kAt);
  // A loader adds while the dialog is open; with its stop flag raised it
  // gives up at once should the lock be held.
  const std::atomic<bool> stop{true};
  EXPECT_EQ(std::async(std::launch::async, [&] {
              return store.add(kAt, "loaded", TCommentContainer::kReplace, &stop);
            }).get(),
            0u);
  // An OK that left the text as shown keeps what the loader stored.
  EXPECT_FALSE(edit.apply("old"));
  EXPECT_EQ(store.textOf(kAt), std::string("loaded"));
  // An edited text wins.
  EXPECT_TRUE(edit.apply("mine"));
  EXPECT_EQ(store.textOf(kAt), std::string("mine"));
  EXPECT_EQ(std::async(std::launch::async, [&] { return store.add(kAt + 1, "next", 0, &stop); }).get(), 0u);
}

TEST(NameEdit, NameRemovedMeanwhileIsNotACrash) {
  TCommentContainer store;
  store.add(kAt, "old", 0);
  TNameEdit edit(store, kAt);
  store.clear();  // another file was loaded
  EXPECT_FALSE(edit.apply(""));
  EXPECT_EQ(store.count(), 0u);
}

struct AddressCase {
  const char* what;
  int image;  // 0 PE, 1 DOS, 2 no MZ header
  uint32_t offset;
  uint32_t address;  // kNone: the offset has none
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.what; }

test::PeBuilder imageOfKind(int kind) {
  if (kind == 0) return test::standardImage();
  test::PeBuilder b(0x100);
  if (kind == 1) b.dos(2, 0, 0);
  return b;
}

class NameAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(NameAddress, OffsetAndAddressRoundTrip) {
  const AddressCase& c = GetParam();
  test::PeBuilder b = imageOfKind(c.image);
  auto block = b.block();
  TImageInfo image;
  image.parse(block->bytes(), uint32_t(b.bytes.size()), "test");
  EXPECT_EQ(nameAddressOf(image, c.offset), c.address);
  if (c.address != kNone) {
    EXPECT_EQ(nameOffsetOf(image, c.address), c.offset);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, NameAddress, ::testing::Values(
    AddressCase{"PE code", 0, 0x410, 0x401010},
    AddressCase{"PE header", 0, 0x10, 0x400010},
    AddressCase{"PE last byte", 0, 0x7FF, 0x4021FF},
    AddressCase{"PE past the end", 0, 0x800, kNone},
    AddressCase{"DOS", 1, 0x40, 0x40},
    AddressCase{"DOS past the end", 1, 0x100, kNone},
    AddressCase{"no MZ header", 2, 0x10, 0x200010},
    AddressCase{"no MZ header, past the end", 2, 0x100, kNone}));

TEST(NameAddress, AddressesOutsideTheFileHaveNoOffset) {
  struct Case { int image; uint32_t address; };
  const Case cases[] = {{0, 0x402250},   // in .data's memory, past its raw bytes
                        {0, 0x300000},   // below the image
                        {1, 0x100},      // past a DOS file
                        {2, 0x10},       // below the plain file's base
                        {2, 0x200100}};  // past the plain file
  for (const Case& c : cases) {
    test::PeBuilder b = imageOfKind(c.image);
    auto block = b.block();
    TImageInfo image;
    image.parse(block->bytes(), uint32_t(b.bytes.size()), "test");
    EXPECT_EQ(nameOffsetOf(image, c.address), kNone) << c.image << " " << std::hex << c.address;
  }
}

TEST(CopyEditedName, CutsToTheBuffer) {
  struct Case { std::string edited; uint32_t capacity; std::string stored; };
  const Case cases[] = {{"edited", 16, "edited"}, {"edited", 4, "edi"}, {"x", 1, ""}, {"", 8, ""}};
  for (const Case& c : cases) {
    std::string buffer(c.capacity + 1, '#');
    copyEditedName(c.edited, buffer.data(), c.capacity);
    EXPECT_EQ(std::string(buffer.c_str()), c.stored);
    EXPECT_EQ(buffer.back(), '#') << "wrote past the buffer";
  }
}

}  // namespace
}  // namespace ryx
