#!/bin/sh
# Prepares the Wine prefix for the window tests: creates it when missing
# and links a CJK font behind the dialog and menu fonts, so Chinese texts
# render whatever locales the machine has. Windows are left unmanaged (the
# private display runs no window manager, for which Wine waits about two
# seconds whenever a window hides), and a crash ends the program instead of
# waiting in the crash dialog. Idempotent.
# Usage: WINEPREFIX=... prepare-wineprefix.sh [wine-binary]
set -e
WINE=${1:-/usr/lib/wine/wine64}
: "${WINEPREFIX:?set WINEPREFIX}"
export WINEDEBUG=-all
[ -f "$WINEPREFIX/system.reg" ] || "$WINE" wineboot -i >/dev/null 2>&1
grep -q '"Tahoma"=str(7):"wqy' "$WINEPREFIX/system.reg" 2>/dev/null \
  && grep -q '"DejaVu Sans Mono"=str(7):"wqy' "$WINEPREFIX/system.reg" \
  && grep -q '"Fixedsys"="DejaVu Sans Mono"' "$WINEPREFIX/user.reg" \
  && grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" && exit 0
# Values are passed in UTF-8 whatever the caller's locale ("宋体" below).
reg() { LC_ALL=C.UTF-8 "$WINE" reg.exe add "$@" /f >/dev/null 2>&1; }
KEY='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
for face in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI" "System" "DejaVu Sans Mono"; do
  reg "$KEY" /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei'
done
# The listing faces, "Fixedsys" at size 15 and SimSun ("宋体") at the other
# sizes, have none of their own here. The listing draws each character in a
# cell as wide as the face's digits, so it needs a face whose Latin glyphs are
# all that wide: DejaVu Sans Mono (WenQuanYi Micro Hei's vary). Its Chinese
# glyphs come through the link above, narrower than the two cells each takes,
# never wider; the listing centres them there.
for face in "Fixedsys" "SimSun" "宋体"; do
  reg 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d 'DejaVu Sans Mono'
done
reg 'HKCU\Software\Wine\X11 Driver' /v 'Managed' /t REG_SZ /d 'N'
reg 'HKCU\Software\Wine\WineDbg' /v 'ShowCrashDialog' /t REG_DWORD /d 0
wineserver -w 2>/dev/null || true
