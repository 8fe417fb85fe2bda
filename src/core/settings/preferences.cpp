/*
 * Model of the preferences dialog, sitting between the settings holders and the settings file.
 * preferencesShown fills a TPreferences from the holders, except for KeepUndoAfterSave and the
 * three document switches, which it reads from the file. The dialog's number fields go through
 * decimalFieldValue and then preferenceNumbersRefusal. Only after that does storePreferences copy
 * the values into the holders and write every key, each write rewriting the file.
 */
#include "core/settings/preferences.h"

#include <cctype>
#include <climits>

namespace ryx {

// Maps each swatch index to its key in section Colors and to its TColors member, so that showing,
// storing and writing all walk the same order.
const std::array<TPrefColor, kPrefColorCount> kPrefColors = {{
    {"Memory_ref", &TColors::Memory_ref},
    {"Call_ref", &TColors::Call_ref},
    {"Jump_ref", &TColors::Jump_ref},
    {"Import_ref", &TColors::Import_ref},
    {"Text_ref", &TColors::Text_ref},
    {"Background", &TColors::Background},
    {"Text", &TColors::Text},
    {"Cursor", &TColors::Cursor},
    {"Cursor_hint", &TColors::Cursor_hint},
    {"Hilight", &TColors::Hilight},
    {"User1", &TColors::User1},
    {"PRefT_ref", &TColors::PRefT_ref},
    {"PRef_ref", &TColors::PRef_ref},
    {"Endlines", &TColors::Endlines},
}};

TPreferences preferencesShown(const TSettings& s, const IProfile& profile) {
  TPreferences p;
  for (size_t i = 0; i < kPrefColorCount; ++i) p.colors[i] = s.colors.*kPrefColors[i].holder;
  p.Min_string_length = int32_t(s.Min_string_length);
  p.Font_size = int32_t(s.Font_size);
  p.Dump_rows = int32_t(s.Dump_rows);
  const TDocumentSettings doc = loadDocumentSettings(profile);
  p.OpenFileOnStartup = doc.OpenFileOnStartup != 0;
  // Read from the file rather than the holder, with 1 when the key is missing, so the dialog shows
  // what is saved.
  p.KeepUndoAfterSave = profile.getInt("General", "KeepUndoAfterSave", 1) != 0;
  p.ShowCodeReferences = doc.ShowCodeReferences != 0;
  p.ScanMode = doc.ScanMode != 0;
  p.Auto_mode = s.Auto_mode != 0;
  p.Start_tracer_at_TLS_callback = s.Start_tracer_at_TLS_callback != 0;
  p.Show_EIP_on_load = s.Show_EIP_on_load != 0;
  p.Cursor_follow_view = s.Cursor_follow_view != 0;
  return p;
}

int32_t decimalFieldValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // digits marks where the digits start; if i has not moved past it there were none. So "", "-"
  // and "12 " all read as 0.
  const size_t digits = i;
  int64_t value = 0;
  // Once the value passes INT32_MAX, further digits are consumed but not added, so the 64-bit sum
  // cannot overflow. "99999999999" stops growing at 9999999999 and clamps to INT32_MAX;
  // "-3000000000" clamps to INT32_MIN.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    if (value <= INT32_MAX) value = value * 10 + (text[i] - '0');  // saturates below
  // Trailing text or no digits: not a number.
  if (i == digits || i != text.size()) return 0;
  value = negative ? -value : value;
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}

std::optional<TMessage> preferenceNumbersRefusal(const TPreferences& p) {
  auto refusal = [](const char* text) {
    return TMessage{text, "无效的值", MsgIcon::Information, MsgButtons::Ok};
  };
  // The checks stop at the first failing number: Font_size 20 together with Dump_rows 2 reports
  // only the font size.
  if (p.Min_string_length < 2) return refusal("将需要的最小的字符\n要注意到作为字符串大于1!");
  if (p.Font_size < 6 || p.Font_size > 18) return refusal("该字体大小(高度) 必须是介于6 和18 像素!");
  if (p.Dump_rows < 3 || p.Dump_rows > 30) return refusal("转储窗口行的数量是3至30行!");
  return std::nullopt;
}

void storePreferences(const TPreferences& p, TSettings& s, IProfile& profile) {
  // The holders are set first, whatever then happens with the file writes.
  for (size_t i = 0; i < kPrefColorCount; ++i) s.colors.*kPrefColors[i].holder = p.colors[i];
  s.Min_string_length = uint32_t(p.Min_string_length);
  s.Font_size = uint32_t(p.Font_size);
  s.Dump_rows = uint32_t(p.Dump_rows);
  for (size_t i = 0; i < kPrefColorCount; ++i) profile.writeInt("Colors", kPrefColors[i].key, p.colors[i]);
  profile.writeInt("General", "Min_string_length", p.Min_string_length);
  profile.writeInt("General", "Font_size", p.Font_size);
  profile.writeInt("General", "Dump_rows", p.Dump_rows);

  // These three switches have no holder in TSettings; they reach the document only through
  // loadDocumentSettings reading the file. Bools are written as 0 or 1.
  profile.writeInt("General", "OpenFileOnStartup", p.OpenFileOnStartup);
  s.KeepUndoAfterSave = p.KeepUndoAfterSave;
  profile.writeInt("General", "KeepUndoAfterSave", p.KeepUndoAfterSave);
  profile.writeInt("General", "ShowCodeReferences", p.ShowCodeReferences);
  profile.writeInt("General", "ScanMode", p.ScanMode);
  s.Auto_mode = p.Auto_mode;
  // Written under the current key only. A legacy AutoMode entry stays in the file, but
  // loadSettings reads the current key once it exists.
  profile.writeInt("FixedRegs", kAutoModeKey, p.Auto_mode);
  // Each entry pairs a key with the dialog's bool and the settings holder, so one loop sets the
  // holder and writes the key.
  struct Switch { const char* key; bool TPreferences::*shown; uint32_t TSettings::*holder; };
  static const Switch tracerSwitches[] = {
      {"Start_tracer_at_TLS_callback", &TPreferences::Start_tracer_at_TLS_callback,
       &TSettings::Start_tracer_at_TLS_callback},
      {"Show_EIP_on_load", &TPreferences::Show_EIP_on_load, &TSettings::Show_EIP_on_load},
      {"Cursor_follow_view", &TPreferences::Cursor_follow_view, &TSettings::Cursor_follow_view},
  };
  for (const Switch& w : tracerSwitches) {
    s.*w.holder = p.*w.shown;
    profile.writeInt("General", w.key, p.*w.shown);
  }
}

std::array<uint32_t, 16> initialCustomColors() {
  // The six listed colours fill the first slots; the other ten are zero.
  return {0xFF0000, 0x00B700, 0xAFAF23, 0x69A0FC, 0x0000FF, 0xFFFFFF};
}

}  // namespace ryx
