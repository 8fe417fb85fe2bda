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
grep -q '"Tahoma"=str(7):"wqy' "$WINEPREFIX/system.reg" 2>/dev/null && grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" && exit 0
KEY='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
for face in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI" "Fixedsys" "System"; do
  "$WINE" reg.exe add "$KEY" /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
done
# SimSun is the listing face for other font sizes.
"$WINE" reg.exe add 'HKCU\Software\Wine\Fonts\Replacements' /v 'SimSun' /t REG_SZ /d 'WenQuanYi Micro Hei Mono' /f >/dev/null 2>&1
"$WINE" reg.exe add 'HKCU\Software\Wine\Fonts\Replacements' /v '宋体' /t REG_SZ /d 'WenQuanYi Micro Hei Mono' /f >/dev/null 2>&1
"$WINE" reg.exe add 'HKCU\Software\Wine\X11 Driver' /v 'Managed' /t REG_SZ /d 'N' /f >/dev/null 2>&1
"$WINE" reg.exe add 'HKCU\Software\Wine\WineDbg' /v 'ShowCrashDialog' /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver -w 2>/dev/null || true
