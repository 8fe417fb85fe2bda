// The program's settings: one holder per key of "RYX-DASM.INI", named after
// the key, with its default. Read once at start-up.
#pragma once
#include <cstdint>

#include "core/settings/profile.h"

namespace ryx {

constexpr uint32_t kProgramVersion = 2350;  // v2.35, times 1000
constexpr int kVersionMajor = 2;
constexpr int kVersionMinor = 35;

struct TColors {
  uint32_t Memory_ref = 0xFF0000;
  uint32_t Call_ref = 0x85E047;
  uint32_t Jump_ref = 0xCCDE49;
  uint32_t Import_ref = 0x69A0FC;
  uint32_t Text_ref = 0x0000FF;
  uint32_t Endlines = 0xB70000;
  uint32_t User1 = 0x0785F5;
  uint32_t User2 = 0xFFFFFF;
  uint32_t PRef_ref = 0x00B700;
  uint32_t PRefT_ref = 0xAFAF23;
  uint32_t Background = 0xFFFFFF;
  uint32_t Text = 0x000000;
  uint32_t Cursor = 0x4040C0;
  uint32_t Cursor_hint = 0xC0C0FF;
  uint32_t Hilight = 0xD5FFD5;
};

struct TSettings {
  TColors colors;
  uint32_t Min_string_length = 4;
  uint32_t Font_size = 15;
  uint32_t Dump_rows = 6;
  uint32_t Create_backups = 1;
  uint32_t Start_tracer_at_TLS_callback = 1;
  uint32_t Show_EIP_on_load = 1;
  uint32_t Cursor_follow_view = 0;
  uint32_t MarkBasedRelocations = 0;
  uint32_t KeepUndoAfterSave = 1;
  // The tracer emulates the Windows the traced program calls (0: the three
  // kernel32 calls and the file's bytes only).
  uint32_t Emulate_API = 1;
  uint32_t Auto_mode = 0;
  // Decode the later instruction sets (MMX, SSE, AVX, ...); 0: the classic tables only.
  uint32_t Modern_instructions = 1;
};

enum class Greeting { None, FirstStart, Upgrade };

// Reads every start-up key into `out` (defaults for what is missing), decides
// the greeting from General/Version and writes the current version back.
Greeting loadSettings(IProfile& profile, TSettings& out);

// Texts of the two greetings: caption and message.
const char* greetingCaption(Greeting g);
const char* greetingText(Greeting g);

// The document's three keys, read at its set-up.
struct TDocumentSettings {
  uint32_t OpenFileOnStartup = 1;
  uint32_t ShowCodeReferences = 1;
  uint32_t ScanMode = 0;
};
TDocumentSettings loadDocumentSettings(const IProfile& profile);

// FixedRegs/Auto_mode is the one key name for the automatic register mode;
// files written by older versions may hold it as FixedRegs/AutoMode.
constexpr const char* kAutoModeKey = "Auto_mode";
constexpr const char* kLegacyAutoModeKey = "AutoMode";

}  // namespace ryx
