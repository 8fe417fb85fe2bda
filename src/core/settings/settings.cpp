/*
 * Loads the start-up settings, and separately the document's three keys, from the settings file
 * into their holders. loadSettings resets the holders and reads each colour and General key, with
 * the holder's default as the fallback. It then settles which auto-mode key to read, picks the
 * greeting from the stored version and writes the current version back, so a greeting appears at
 * most once for each version.
 */
#include "core/settings/settings.h"

namespace ryx {

namespace {

uint32_t readInt(const IProfile& p, const char* section, const char* key, uint32_t def) {
  // Values pass through int32_t, so a stored -1 becomes 0xFFFFFFFF in the holder.
  return uint32_t(p.getInt(section, key, int32_t(def)));
}

}  // namespace

Greeting loadSettings(IProfile& p, TSettings& s) {
  // The reset comes first so that a key missing from the file yields the built-in default, not a
  // value left by an earlier call.
  s = TSettings();
  struct ColorKey { const char* key; uint32_t TColors::*holder; };
  // Unlike the preferences dialog's list, this one includes User2.
  static const ColorKey colorKeys[] = {
      {"Memory_ref", &TColors::Memory_ref}, {"Call_ref", &TColors::Call_ref},
      {"Jump_ref", &TColors::Jump_ref},     {"Import_ref", &TColors::Import_ref},
      {"Text_ref", &TColors::Text_ref},     {"Endlines", &TColors::Endlines},
      {"User1", &TColors::User1},           {"User2", &TColors::User2},
      {"PRef_ref", &TColors::PRef_ref},     {"PRefT_ref", &TColors::PRefT_ref},
      {"Background", &TColors::Background}, {"Text", &TColors::Text},
      {"Cursor", &TColors::Cursor},         {"Cursor_hint", &TColors::Cursor_hint},
      {"Hilight", &TColors::Hilight},
  };
  for (const ColorKey& c : colorKeys) s.colors.*c.holder = readInt(p, "Colors", c.key, s.colors.*c.holder);

  struct GeneralKey { const char* key; uint32_t TSettings::*holder; };
  static const GeneralKey generalKeys[] = {
      {"Min_string_length", &TSettings::Min_string_length},
      {"Font_size", &TSettings::Font_size},
      {"Dump_rows", &TSettings::Dump_rows},
      {"Create_backups", &TSettings::Create_backups},
      {"Start_tracer_at_TLS_callback", &TSettings::Start_tracer_at_TLS_callback},
      {"Show_EIP_on_load", &TSettings::Show_EIP_on_load},
      {"Cursor_follow_view", &TSettings::Cursor_follow_view},
      {"MarkBasedRelocations", &TSettings::MarkBasedRelocations},
      {"KeepUndoAfterSave", &TSettings::KeepUndoAfterSave},
      {"Emulate_API", &TSettings::Emulate_API},
      {"Modern_instructions", &TSettings::Modern_instructions},
  };
  for (const GeneralKey& g : generalKeys) s.*g.holder = readInt(p, "General", g.key, s.*g.holder);

  // The current key wins whenever it is present; the legacy key is read only when it alone exists.
  const char* autoKey = p.hasKey("FixedRegs", kAutoModeKey) || !p.hasKey("FixedRegs", kLegacyAutoModeKey)
                            ? kAutoModeKey
                            : kLegacyAutoModeKey;
  s.Auto_mode = readInt(p, "FixedRegs", autoKey, s.Auto_mode);

  int32_t version = p.getInt("General", "Version", 0);
  // A missing or zero version means a first start. A positive version below the current one, such
  // as 2340 against 2350, means an upgrade. An equal, higher or negative version greets nothing.
  Greeting g = version == 0 ? Greeting::FirstStart
               : version > 0 && uint32_t(version) < kProgramVersion ? Greeting::Upgrade
                                                                    : Greeting::None;
  // Written on every start, so the next start of the same version gets no greeting.
  p.writeInt("General", "Version", kProgramVersion);
  return g;
}

const char* greetingCaption(Greeting g) {
  // Any value but Upgrade, None included, gets the first-start caption and text.
  return g == Greeting::Upgrade ? "欢迎至新版本的 RYX-Dasm ;D" : "欢迎使用 RYX-Dasm ;D";
}

const char* greetingText(Greeting g) {
  if (g == Greeting::Upgrade)
    return "感谢您更新 RYX-Dasm!\n\n"
           "欢迎您把意见和建议写进我们网站的留言簿:\n"
           "https://ryx-dasm.example.org/guestbook\n\n"
           "Comments in English are welcome too.";
  return "感谢您下载 RYX-Dasm!\n\n"
         "欢迎您把意见和建议写进我们网站的留言簿:\n"
         "https://ryx-dasm.example.org/guestbook\n\n"
         "Comments in English are welcome too.";
}

TDocumentSettings loadDocumentSettings(const IProfile& p) {
  TDocumentSettings d;
  d.OpenFileOnStartup = readInt(p, "General", "OpenFileOnStartup", d.OpenFileOnStartup);
  d.ShowCodeReferences = readInt(p, "General", "ShowCodeReferences", d.ShowCodeReferences);
  d.ScanMode = readInt(p, "General", "ScanMode", d.ScanMode);
  return d;
}

}  // namespace ryx
