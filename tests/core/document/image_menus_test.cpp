/*
 * Checks updateImageMenus against FakeMenuBar, an in-memory tree that carries out the IMenuBar
 * edits: image entries are added and removed, the resources popup follows the image, and the trace
 * menu's TLS submenu is filled. Each call gets the bar, a TImageMenuState recording what is shown,
 * and the parsed TImageInfo, and it returns whether the properties entry was added or removed.
 * image() parses the standard image and then sets the feature flags by hand, so each case turns on
 * just what it needs. Repeating a call with the same image must leave the bar as it is.
 */
#include <gtest/gtest.h>

#include "core/document/command_ids.h"
#include "core/document/image_menus.h"
#include "../pe_builder.h"

namespace ryx {
namespace {

// A menu bar model that carries out the edits as the system's menus do.
struct Node {
  uint32_t command = 0;  // 0 for popups
  std::string text;
  bool enabled = true;
  std::vector<Node> items;
};

class FakeMenuBar : public IMenuBar {
 public:
  // Starts as the kPlainBar entries; the trace popup holds four commands, an entry with command 0,
  // and the TLS submenu with items CM_TLSCALLBACK1 through CM_TLSMORE.
  FakeMenuBar() {
    Node trace{0, "跟踪(&T)", true, {}};
    for (uint32_t c : {140u, 141u, 143u, 144u, 0u}) trace.items.push_back({c, "", true, {}});
    Node tls{0, "设置跟踪TLS回调", true, {}};
    for (uint32_t c = CM_TLSCALLBACK1; c <= CM_TLSMORE; ++c) tls.items.push_back({c, "回调", true, {}});
    trace.items.push_back(tls);
    bar = {{0, "文件(&F)", true, {{CM_OPEN, "", true, {}}}},
           {0, "查看(&V)", true, {}},
           {0, "编辑(&E)", true, {}},
           {CM_GOTO, "转到(&G)", true, {}},
           trace,
           {CM_SEARCH, "搜索(&S)", true, {}},
           {CM_ABOUT, "关于(&A)", true, {}}};
  }

  // Looks only at top-level entries and never matches command 0, so popups cannot be found this
  // way; returns -1 when the command is absent.
  int positionOf(uint32_t command) const override {
    for (size_t i = 0; i < bar.size(); ++i)
      if (bar[i].command == command && command != 0) return int(i);
    return -1;
  }
  // Searches one level down and returns the top-level index of the first popup holding the
  // command, or -1.
  int popupHolding(uint32_t command) const override {
    for (size_t i = 0; i < bar.size(); ++i)
      for (const Node& n : bar[i].items)
        if (n.command == command) return int(i);
    return -1;
  }
  void insertItem(int position, const TMenuEntry& e) override { insertAt(bar, position, {e.command, e.text, true, {}}); }
  void deleteItem(uint32_t command) override { bar.erase(bar.begin() + checked(positionOf(command))); }
  void insertPopup(int position, const std::string& text, const std::vector<TMenuEntry>& items) override {
    Node popup{0, text, true, {}};
    for (const TMenuEntry& e : items) popup.items.push_back({e.command, e.text, true, {}});
    insertAt(bar, position, popup);
  }
  void deletePopup(int position) override { bar.erase(bar.begin() + checked(position)); }
  void insertPopupItem(int popup, int position, const TMenuEntry& e) override {
    insertAt(bar.at(checked(popup)).items, position, {e.command, e.text, true, {}});
  }
  void appendPopupItem(int popup, const TMenuEntry& e) override { insertPopupItem(popup, -1, e); }
  void deletePopupItem(int popup, uint32_t command) override {
    auto& items = bar.at(checked(popup)).items;
    for (auto it = items.begin(); it != items.end(); ++it)
      if (it->command == command) { items.erase(it); return; }
    ADD_FAILURE() << "no item " << command;
  }
  // Uses at(), so an index outside the bar or popup throws std::out_of_range.
  void enableSubmenu(int popup, int index, bool enabled) override { bar.at(popup).items.at(index).enabled = enabled; }
  void setSubmenuItem(int popup, int index, int item, const TMenuEntry& e, bool enabled) override {
    Node& n = bar.at(popup).items.at(index).items.at(item);
    n = {e.command, e.text, enabled, {}};
  }
  void redraw() override { ++redraws; }

  // The top-level texts, left to right.
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const Node& n : bar) t.push_back(n.text);
    return t;
  }
  const Node& tlsPopup() const { return bar.at(kTraceMenuPosition).items.at(kTlsSubmenuIndex); }

  std::vector<Node> bar;
  int redraws = 0;

 private:
  // Records a failure for a negative position; the cast value is returned either way.
  static size_t checked(int position) {
    EXPECT_GE(position, 0);
    return size_t(position);
  }
  static void insertAt(std::vector<Node>& v, int position, Node n) {
    // A negative or too large position appends, which is how appendPopupItem inserts at -1.
    if (position < 0 || size_t(position) > v.size()) position = int(v.size());
    v.insert(v.begin() + position, n);
  }
};

struct Image {
  std::unique_ptr<TFileBlock> block;
  TImageInfo info;
};

// A parsed PE image with the listed features switched on by hand.
std::unique_ptr<Image> image(bool pe, bool exports, bool imports, bool menus, bool strings,
                             uint32_t callbacks = 0) {
  auto img = std::make_unique<Image>();
  test::PeBuilder b = test::standardImage();
  if (!pe) b.u8(0x81, 'X');  // spoil the signature
  img->block = b.block();
  img->info.parse(img->block.get(), uint32_t(b.bytes.size()), "C:\\dir\\x.exe");
  // Set after parse and overriding what it found, so each case controls these flags directly.
  img->info.hasExports = exports;
  img->info.hasImports = imports;
  img->info.hasResourceMenus = menus;
  img->info.hasResourceStrings = strings;
  img->info.tlsCallbackCount = callbacks;
  // Callback i sits at file offset 0x410 + 0x10*i, which maps to 0x401010, 0x401020 and so on.
  for (uint32_t i = 0; i < callbacks; ++i) img->info.tlsCallbackOffsets.push_back(0x410 + 0x10 * i);
  return img;
}

// The constructor's bar, which removing every image entry must restore.
const std::vector<std::string> kPlainBar = {"文件(&F)", "查看(&V)", "编辑(&E)", "转到(&G)",
                                            "跟踪(&T)", "搜索(&S)", "关于(&A)"};

struct BarCase {
  const char* what;
  bool pe, exports, imports, menus, strings;
  std::vector<std::string> bar;
};

class ImageMenusTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(ImageMenusTest, PlacesEntriesAndRemovesThemForAPlainFile) {
  const BarCase& c = GetParam();
  FakeMenuBar bar;
  TImageMenuState shown;
  auto img = image(c.pe, c.exports, c.imports, c.menus, c.strings);
  TImageMenuChange change = updateImageMenus(bar, shown, img->info);
  EXPECT_EQ(bar.texts(), c.bar) << c.what;
  // The properties entry appears for any PE image and is never reported as removed on a first
  // call.
  EXPECT_EQ(change.propsChanged, c.pe) << c.what;
  EXPECT_FALSE(change.propsRemoved) << c.what;

  // The same image again changes nothing.
  updateImageMenus(bar, shown, img->info);
  EXPECT_EQ(bar.texts(), c.bar) << c.what;

  // A file that is not PE takes every image entry away.
  auto plain = image(false, false, false, false, false);
  change = updateImageMenus(bar, shown, plain->info);
  EXPECT_EQ(bar.texts(), kPlainBar) << c.what;
  EXPECT_EQ(change.propsRemoved, c.pe) << c.what;
  // Three updates with one redraw each, including the one that changed nothing.
  EXPECT_EQ(bar.redraws, 3);
}

// Image entries go after the trace popup and before search, in the order properties, exports,
// imports; the resources popup goes just before about.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageMenusTest,
    ::testing::Values(
        BarCase{"not PE", false, false, false, false, false, kPlainBar},
        BarCase{"PE without directories", true, false, false, false, false,
                {"文件(&F)", "查看(&V)", "编辑(&E)", "转到(&G)", "跟踪(&T)", "映像属性(&P)", "搜索(&S)", "关于(&A)"}},
        BarCase{"exports and imports", true, true, true, false, false,
                {"文件(&F)", "查看(&V)", "编辑(&E)", "转到(&G)", "跟踪(&T)", "映像属性(&P)", "输出表(&E)",
                 "输入表(&I)", "搜索(&S)", "关于(&A)"}},
        BarCase{"imports only", true, false, true, false, false,
                {"文件(&F)", "查看(&V)", "编辑(&E)", "转到(&G)", "跟踪(&T)", "映像属性(&P)", "输入表(&I)",
                 "搜索(&S)", "关于(&A)"}},
        BarCase{"resources", true, false, false, true, true,
                {"文件(&F)", "查看(&V)", "编辑(&E)", "转到(&G)", "跟踪(&T)", "映像属性(&P)", "搜索(&S)",
                 "资源(&R)", "关于(&A)"}}));

std::vector<std::string> itemTexts(const Node& popup) {
  std::vector<std::string> t;
  for (const Node& n : popup.items) t.push_back(n.text);
  return t;
}

TEST(ImageMenus, ResourcesPopupFollowsTheImagesResources) {
  struct Step {
    bool menus, strings;
    std::vector<std::string> items;  // empty: no popup
  };
  // The strings item's text depends on how it arrives: step four adds it to a popup that already
  // holds the menus item, and it reads differently from when the popup is built with it.
  const Step steps[] = {
      {true, true, {"显示菜单(M)", "显示字符串(S)"}},
      {false, true, {"显示字符串(S)"}},
      {true, false, {"显示菜单(M)"}},
      {true, true, {"显示菜单(M)", "显示字串(&S)"}},
      {false, false, {}},
      {false, true, {"显示字符串(S)"}},
  };
  FakeMenuBar bar;
  TImageMenuState shown;
  bool first = true;
  for (const Step& s : steps) {
    auto img = image(true, false, false, s.menus, s.strings);
    updateImageMenus(bar, shown, img->info);
    if (first) {
      // Edits add undo and redo entries between the popup and the about entry.
      bar.insertItem(bar.positionOf(CM_ABOUT), {CM_UNDO, "恢复"});
      bar.insertItem(bar.positionOf(CM_ABOUT), {CM_REDO, "再做"});
      first = false;
    }
    int popup = bar.popupHolding(s.menus ? CM_SHOWRESMENUS : CM_SHOWRESSTRINGS);
    if (s.items.empty()) {
      EXPECT_EQ(bar.popupHolding(CM_SHOWRESMENUS), -1);
      EXPECT_EQ(bar.popupHolding(CM_SHOWRESSTRINGS), -1);
      // Seven plain entries, the properties entry, and the undo and redo entries.
      EXPECT_EQ(bar.bar.size(), 10u);
      continue;
    }
    ASSERT_GE(popup, 0);
    EXPECT_EQ(bar.bar[popup].text, "资源(&R)");
    EXPECT_EQ(itemTexts(bar.bar[popup]), s.items);
    // The shown-state flags follow the image's menus and strings flags.
    EXPECT_EQ(shown.ResMenuItemShown, uint32_t(s.menus));
    EXPECT_EQ(shown.ResStringItemShown, uint32_t(s.strings));
  }
}

TEST(ImageMenus, TlsSubmenuNamesTheCallbacksOrIsGreyed) {
  FakeMenuBar bar;
  TImageMenuState shown;
  auto two = image(true, false, false, false, false, 2);
  updateImageMenus(bar, shown, two->info);
  const Node& tls = bar.tlsPopup();
  EXPECT_TRUE(tls.enabled);
  // Both callbacks show their mapped addresses and are enabled, slots 3 and 4 are greyed with no
  // address, and the last item keeps its text.
  const char* texts[] = {"Callback 1 (:00401010)", "Callback 2 (:00401020)", "Callback 3", "Callback 4", "回调"};
  const bool enabled[] = {true, true, false, false, true};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(tls.items[i].text, texts[i]) << i;
    EXPECT_EQ(tls.items[i].enabled, enabled[i]) << i;
    EXPECT_EQ(tls.items[i].command, uint32_t(CM_TLSCALLBACK1 + i)) << i;
  }

  auto none = image(true, false, false, false, false, 0);
  updateImageMenus(bar, shown, none->info);
  // With no callbacks the whole submenu is greyed; an image with callbacks enables it again.
  EXPECT_FALSE(bar.tlsPopup().enabled);
  updateImageMenus(bar, shown, two->info);
  EXPECT_TRUE(bar.tlsPopup().enabled);
}

TEST(ImageMenus, CallbackOutsideTheFilePrintsNoAddress) {
  auto img = image(true, false, false, false, false, 1);
  img->info.tlsCallbackOffsets[0] = kNone;
  // An offset of kNone still gives an enabled entry, with FFFFFFFF in place of an address.
  EXPECT_EQ(tlsMenuEntry(img->info, 0).text, "Callback 1 (:FFFFFFFF)");
  EXPECT_TRUE(tlsMenuEntry(img->info, 0).enabled);
}

}  // namespace
}  // namespace ryx
