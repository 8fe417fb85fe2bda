// user32's messages, menus and window texts once the windows exist: the
// windows have no procedures the emulated Windows runs, so a message sent
// is answered 0 and a posted one is accepted; menu items and window texts
// keep no state.
#include "core/tracer/winapi/api_table.h"

#include <iterator>

#include "core/tracer/winapi/guest_format.h"

namespace ryx::winapi {
namespace {

constexpr uint32_t kMaxFormatted = 1024;  // wsprintf writes at most this many characters

void zero(TApiCall& c) { c.returns(0); }
void one(TApiCall& c) { c.returns(1); }
void handle(TApiCall& c) { c.returns(c.process.lastHandle += 4); }

// wsprintf and wvsprintf: the format at arg 1, the arguments from `args`.
void format(TApiCall& c, uint32_t args, bool wide) {
  std::string text;
  if (!(wide ? c.wideText(c.arg(1), text, kMaxFormatted) : c.text(c.arg(1), text, kMaxFormatted))) return c.returns(0);
  c.returns(c.copyText(c.arg(0), kMaxFormatted, formatGuest(c, text, args, wide), wide));
}

uint32_t stackArgs(TApiCall& c, uint32_t i) { return c.regs().reg(4) + 4 + 4 * i; }

const TApiFunction kFunctions[] = {
    {"wsprintfA", [](TApiCall& c) { format(c, stackArgs(c, 2), false); }, "ps", true},
    {"wsprintfW", [](TApiCall& c) { format(c, stackArgs(c, 2), true); }, "pw", true},
    {"wvsprintfA", [](TApiCall& c) { format(c, c.arg(2), false); }, "psp"},
    {"wvsprintfW", [](TApiCall& c) { format(c, c.arg(2), true); }, "pwp"},
    {"SendMessageA", zero, "pddd"},
    {"SendMessageW", zero, "pddd"},
    {"SendDlgItemMessageA", zero, "pdddd"},
    {"SendDlgItemMessageW", zero, "pdddd"},
    {"PostMessageA", one, "pddd"},
    {"PostMessageW", one, "pddd"},
    {"DefWindowProcA", zero, "pddd"},
    {"DefWindowProcW", zero, "pddd"},
    {"SetWindowTextA", one, "ps"},
    {"SetWindowTextW", one, "pw"},
    // Window texts are not kept: every window's text reads back empty.
    {"GetWindowTextLengthA", zero, "p"},
    {"GetWindowTextLengthW", zero, "p"},
    {"GetWindowTextA", [](TApiCall& c) { c.returns(c.copyText(c.arg(1), c.arg(2), "", false)); }, "ppd"},
    {"GetWindowTextW", [](TApiCall& c) { c.returns(c.copyText(c.arg(1), c.arg(2), "", true)); }, "ppd"},
    {"SetDlgItemTextA", one, "pds"},
    {"SetDlgItemTextW", one, "pdw"},
    {"GetWindowLongA", zero, "pd"},
    {"GetWindowLongW", zero, "pd"},
    {"SetWindowLongA", zero, "pdd"},
    {"SetWindowLongW", zero, "pdd"},
    {"SetWindowPos", one, "ppdddd"},
    {"MoveWindow", one, "pddddd"},
    {"InvalidateRect", one, "ppd"},
    {"EnableWindow", zero, "pd"},
    {"SetFocus", zero, "p"},
    {"IsWindowVisible", one, "p"},
    {"GetDlgItem", handle, "pd"},
    {"GetPropA", zero, "ps"},
    {"GetPropW", zero, "pw"},
    {"SetPropA", one, "psp"},
    {"SetPropW", one, "pwp"},
    {"RemovePropW", zero, "pw"},
    {"GetMenu", handle, "p"},
    {"DrawMenuBar", one, "p"},
    {"CheckMenuItem", zero, "pdd"},
    {"CheckMenuRadioItem", one, "pdddd"},
    {"EnableMenuItem", zero, "pdd"},
    {"DestroyMenu", one, "p"},
    {"GetMenuItemCount", zero, "p"},
    {"CharLowerW", [](TApiCall& c) {
       // A pointer, lowered in place; a value below 64 K is one character.
       const uint32_t at = c.arg(0);
       if (at < 0x10000) return c.returns(at - 'A' < 26 ? at + 32 : at);
       for (uint32_t i = 0; i < 0x10000; ++i) {
         uint8_t b[2];
         if (!c.read(at + 2 * i, b, 2) || (b[0] | b[1]) == 0) break;
         if (b[1] == 0 && uint32_t(b[0] - 'A') < 26) c.put16(at + 2 * i, uint16_t(b[0] + 32));
       }
       c.returns(at);
     }, "p"},
};

}  // namespace

const TApiGroup kUser32Messages = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi
