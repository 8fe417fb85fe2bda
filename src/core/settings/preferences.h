// The preferences dialog's model: what it shows when it opens, the checks of
// its three numbers, and confirming, which sets the holders and writes every
// value back to the settings file in a fixed order.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/settings/settings.h"
#include "core/ui/message.h"

namespace ryx {

// The fourteen colours the dialog offers, in the order of their swatches
// (controls 707..720) and of their writing to section Colors. User2 is not offered.
struct TPrefColor {
  const char* key;
  uint32_t TColors::*holder;
};
constexpr size_t kPrefColorCount = 14;
extern const std::array<TPrefColor, kPrefColorCount> kPrefColors;

struct TPreferences {
  std::array<uint32_t, kPrefColorCount> colors{};
  int32_t Min_string_length = 0;
  int32_t Font_size = 0;
  int32_t Dump_rows = 0;
  bool OpenFileOnStartup = true;
  bool KeepUndoAfterSave = true;
  bool ShowCodeReferences = true;
  bool ScanMode = false;
  bool Auto_mode = false;
  bool Start_tracer_at_TLS_callback = true;
  bool Show_EIP_on_load = true;
  bool Cursor_follow_view = false;
};

// What the dialog shows on opening: colours, numbers and the switches that
// have holders from `settings`; the four document switches from the file.
TPreferences preferencesShown(const TSettings& settings, const IProfile& profile);

// An edit field's text as a signed decimal number; text that is not a number reads as 0.
int32_t decimalFieldValue(const std::string& text);

// The first of the three numbers that is out of range, checked in the order
// string length, font size, dump rows; nothing when all three pass.
std::optional<TMessage> preferenceNumbersRefusal(const TPreferences& p);

// Confirming: the holders take the values, then every key is written, colours
// first, then the numbers and the switches.
void storePreferences(const TPreferences& p, TSettings& settings, IProfile& profile);

// The custom colours of the first colour choice of the process.
std::array<uint32_t, 16> initialCustomColors();

}  // namespace ryx
