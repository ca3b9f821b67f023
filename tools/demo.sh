#!/bin/sh
# Builds both configurations, writes the demo cabinet into build/demo, lists its folders with
# `quarrix folders`, and starts QUARRIX.EXE under Wine on that cabinet (a private Wine prefix in
# build/win32, whose quarrix.ini points the Main and Aux cabinets at the demo).
set -e
QUARRIX_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$QUARRIX_ROOT/tools/need-packages.sh"
quarrix_need_packages $QUARRIX_BUILD_PACKAGES
BUILD="$QUARRIX_ROOT/build"
mkdir -p "$BUILD"

echo "== building the host configuration in build/host"
quarrix_build_host "$BUILD/host"

echo "== writing the demo cabinet into build/demo"
rm -rf "$BUILD/demo"
"$BUILD/host/tools/make_demo_cabinet" "$BUILD/demo"

INDEX="$BUILD/demo/CAB/cabinet.dat"
echo "== quarrix folders $INDEX"
echo "(display name, a tab, the directory reference; the baskets' references begin with the byte 0xAC)"
"$BUILD/host/cli/quarrix" folders "$INDEX"

echo "== building the Windows configuration in build/win32"
quarrix_build_windows "$BUILD/win32"
WINE_RUN="$BUILD/win32/wine-run.sh"
# The first run creates the private prefix (about 10 s); the settings file goes into its
# Windows directory. Wine shows the Unix root as drive Z:.
"$WINE_RUN" cmd /c exit >/dev/null 2>&1
WINDOWS_INDEX="Z:$(printf '%s' "$INDEX" | tr '/' '\\')"
printf '[Directorys]\r\nCab=%s\r\nAuxCab=%s\r\n' "$WINDOWS_INDEX" "$WINDOWS_INDEX" \
  >"$BUILD/win32/wineprefix/drive_c/windows/quarrix.ini"
printf 'quarrix.ini: Cab and AuxCab = %s\n' "$WINDOWS_INDEX"

if [ -z "$DISPLAY" ]; then
  echo "No display (\$DISPLAY is empty): QUARRIX.EXE needs one. Run this script from a desktop session,"
  echo "or start the program on a virtual display:"
  echo "  xvfb-run -a -s '-screen 0 1024x768x24' $WINE_RUN $BUILD/win32/bin/QUARRIX.EXE"
  exit 0
fi
echo "== starting QUARRIX.EXE (Cabinet Search opens a search window on the demo cabinet)"
cd "$BUILD/win32/bin"
exec "$WINE_RUN" QUARRIX.EXE
