// The menu viewer's resource-script text of normal and extended menu
// templates, its line map, and what unusable menu data shows.
#include <gtest/gtest.h>

#include "core/resources/menu_resources.h"
#include "resource_image.h"

namespace ryx {
namespace {

using test::ResourceSpec;
using test::WordBytes;

// Item flag bits: kPopup marks an item that has a submenu and no id, and kLast ends the current
// level.
constexpr uint16_t kPopup = 0x10, kLast = 0x80;

// Joins a script's lines, ending each with a newline.
std::string script(const std::vector<TMenuLine>& lines) {
  std::string out;
  for (const TMenuLine& l : lines) out += l.text + "\n";
  return out;
}

// The scripts of every menu resource of the image.
std::vector<std::string> scripts(const test::PeBuilder& b, size_t maxColumn = 0) {
  // Scans the image's resources and renders every listed menu, using "no data" as the text for
  // unusable data.
  test::ScannedImage s(b);
  std::vector<std::string> out;
  for (const TMenuResource& m : listMenuResources(s.image).menus)
    out.push_back(script(menuScript(s.image, m, utf8Text, maxColumn, "no data")));
  return out;
}

// Wraps items in a normal menu template: a zero version word and a zero header size word, then the
// items, as resource type 4.
ResourceSpec menu(uint32_t id, const WordBytes& items) {
  WordBytes t;
  t.w(0).w(0);
  t.bytes.insert(t.bytes.end(), items.bytes.begin(), items.bytes.end());
  return {4, id, {}, t.bytes};
}

// A normal item is a flag word, then an id unless kPopup is set, then a UTF-16 text; a zero flag
// and id with an empty text is a separator. Flags print by rising bit: 0x01 GRAYED, 0x02 INACTIVE,
// 0x08 CHECKED, 0x20 MENUBARBREAK, 0x40 MENUBREAK, 0x4000 HELP. Each id is followed by its hex
// form in four digits.
TEST(MenuScriptTest, NormalTemplates) {
  struct Case {
    const char* what;
    WordBytes items;
    const char* text;
  };
  const Case cases[] = {
      {"a popup with two items and a separator",
       WordBytes().w(kPopup | kLast).text(u"File").w(0).w(100).text(u"Open").w(0).w(0).w(0).w(kLast).w(109).text(u"Exit"),
       "1 MENU\n{\n POPUP \"File\"\n {\n  MENUITEM \"Open\", 100 // = 0x0064\n  MENUITEM SEPARATOR\n"
       "  MENUITEM \"Exit\", 109 // = 0x006D\n }\n}\n"},
      {"nested last popups close every level, each brace indented by its level",
       WordBytes().w(0).w(1).text(u"A").w(kPopup | kLast).text(u"B").w(kPopup | kLast).text(u"C").w(kLast | 0x09).w(2).text(u"D"),
       "1 MENU\n{\n MENUITEM \"A\", 1 // = 0x0001\n POPUP \"B\"\n {\n  POPUP \"C\"\n  {\n"
       "   MENUITEM \"D\", 2, GRAYED, CHECKED // = 0x0002\n  }\n }\n}\n"},
      {"every flag word, in order; popups show theirs too",
       WordBytes().w(kPopup | 0x02 | 0x20).text(u"P").w(kLast | 0x4000 | 0x40 | 0x01).w(7).text(u"Q").w(kLast).w(8).text(u"R"),
       "1 MENU\n{\n POPUP \"P\", INACTIVE, MENUBARBREAK\n {\n  MENUITEM \"Q\", 7, GRAYED, MENUBREAK, HELP // = 0x0007\n"
       " }\n MENUITEM \"R\", 8 // = 0x0008\n}\n"},
      {"identifiers are signed 16-bit numbers",
       WordBytes().w(kLast).w(0xFFFF).text(u"Minus"), "1 MENU\n{\n MENUITEM \"Minus\", -1 // = 0xFFFF\n}\n"},
      {"texts are converted to UTF-8 whole, surrogate pairs joined",
       WordBytes().w(kLast).w(5).text(u"\u0645\u0644&\u0641 \U0001F600\tCtrl+N"),
       "1 MENU\n{\n MENUITEM \"\u0645\u0644&\u0641 \U0001F600\tCtrl+N\", 5 // = 0x0005\n}\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> s = scripts(test::resourceImage({menu(1, c.items)}));
    ASSERT_EQ(s.size(), 1u) << c.what;
    EXPECT_EQ(s[0], c.text) << c.what;
  }
}

// An extended item has type, state and id as u32 and a u16 resInfo: bit 0x01 marks a popup, and
// 0x80 the last item of its level. Then comes the text padded to four bytes, plus a help id after
// each popup.
TEST(MenuScriptTest, ExtendedTemplate) {
  WordBytes t;
  t.w(1).w(4).d(0);  // version 1, items 4 bytes behind the offset word, help id
  auto item = [&](uint32_t type, uint32_t state, uint32_t id, uint16_t resInfo, const std::u16string& text) {
    t.d(type).d(state).d(id).w(resInfo).text(text).align4();
    if (resInfo & 1) t.d(0);  // a popup's help id
  };
  item(0, 0, 1325, 0x01 | 0x80, u"&Lists");
  item(0, 0x08, 70000, 0, u"Big");
  item(0x800, 0, 0, 0, u"");
  item(0x20, 0x03, 12, 0x80, u"Last");
  // The popup shows its id without the hex note, and id 70000 shows as 0x11170, more than four
  // digits. Type 0x800 is a separator and type 0x20 gives MENUBARBREAK. State 0x08 gives CHECKED,
  // and state 0x03 gives GRAYED once.
  std::vector<std::string> s = scripts(test::resourceImage({{4, 2200, {}, t.bytes}}));
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0],
            "2200 MENUEX\n{\n POPUP \"&Lists\", 1325\n {\n  MENUITEM \"Big\", 70000, CHECKED // = 0x11170\n"
            "  MENUITEM SEPARATOR\n  MENUITEM \"Last\", 12, GRAYED, MENUBARBREAK // = 0x000C\n }\n}\n");
}

TEST(MenuScriptTest, ListsNamedAndNumberedMenusInDirectoryOrder) {
  WordBytes items;
  items.w(kLast).w(3).text(u"X");
  ResourceSpec named = menu(0, items);
  named.name = u"MAIN";
  // The type 6 resource is not a menu and is not listed.
  test::ScannedImage s(test::resourceImage({menu(7, items), named, {6, 1, {}, WordBytes().w(1).w('S').bytes}}));
  TMenuResources list = listMenuResources(s.image);
  EXPECT_EQ(list.fault, TResourceFault::None);
  ASSERT_EQ(list.menus.size(), 2u);
  // A numbered menu is labelled by its number and a named one by its name in quotes; the script's
  // first line uses the same label.
  EXPECT_EQ(menuLabel(list.menus[0], utf8Text), "7");
  EXPECT_EQ(menuLabel(list.menus[1], utf8Text), "\"MAIN\"");
  EXPECT_EQ(script(menuScript(s.image, list.menus[1], utf8Text, 0, "")).substr(0, 12), "\"MAIN\" MENU\n");
}

// Only item lines with an id map to an item; braces, the popup line and the separator line do not.
// The 16-bit id 0xFFFF is widened with its sign to 0xFFFFFFFF.
TEST(MenuScriptTest, LineMapNamesTheItemOfEachLine) {
  WordBytes items;
  items.w(kPopup | kLast).text(u"File").w(0).w(100).text(u"Open").w(0).w(0).w(0).w(kLast).w(0xFFFF).text(u"Exit");
  test::ScannedImage s(test::resourceImage({menu(1, items)}));
  std::vector<TMenuLine> lines = menuScript(s.image, listMenuResources(s.image).menus[0], utf8Text, 0, "");
  std::vector<std::pair<bool, uint32_t>> map;
  for (const TMenuLine& l : lines) map.push_back({l.hasItem, l.hasItem ? l.id : 0});
  const std::vector<std::pair<bool, uint32_t>> expected = {
      {false, 0}, {false, 0}, {false, 0}, {false, 0}, {true, 100}, {false, 0}, {true, 0xFFFFFFFF}, {false, 0}, {false, 0}};
  EXPECT_EQ(map, expected);
}

// With maxColumn 75, the line's prefix takes 11 columns and the 63 x's reach column 74. The
// two-byte é would end past 75, so it is dropped whole rather than split, and the closing quote
// and id still follow.
TEST(MenuScriptTest, WindowLinesAreCutAtTheirColumn) {
  std::u16string longText(100, u'x');
  longText[63] = u'\u00E9';  // two UTF-8 bytes across the cut
  WordBytes items;
  items.w(kLast).w(1).text(longText);
  std::vector<std::string> cut = scripts(test::resourceImage({menu(1, items)}), 75);
  ASSERT_EQ(cut.size(), 1u);
  std::string line = cut[0].substr(cut[0].find(" MENUITEM"));
  line = line.substr(0, line.find('\n'));
  // The text ends before column 75; what follows it is kept.
  EXPECT_EQ(line, " MENUITEM \"" + std::string(63, 'x') + "\", 1 // = 0x0001");
}

// A header size of 200 points past the data, and four words fall under the ten bytes a template
// needs; both show only the no-data text.
TEST(MenuScriptTest, UnusableDataShowsTheNoDataText) {
  WordBytes items;
  items.w(kLast).w(1).text(u"X");
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  const Case cases[] = {
      {"header size beyond the data", WordBytes().w(0).w(200).w(kLast).w(1).text(u"X").bytes},
      {"data below ten bytes", WordBytes().w(0).w(0).w(kLast).w(1).bytes},
  };
  for (const Case& c : cases) {
    std::vector<std::string> s = scripts(test::resourceImage({{4, 1, {}, c.data}}));
    ASSERT_EQ(s.size(), 1u) << c.what;
    EXPECT_EQ(s[0], "no data\n") << c.what;
  }
}

}  // namespace
}  // namespace ryx
