#!/bin/sh
# Builds both configurations, writes the demo cabinet into build/demo, lists its folders with
# `quarrix folders`, and starts QUARRIX.EXE under Wine on that cabinet (a private Wine prefix in
# build/win32, whose quarrix.ini points the Main and Aux cabinets at the demo).
set -e
QUARRIX_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$QUARRIX_ROOT/tools/need_packages.sh"
quarrix_need_packages $QUARRIX_BUILD_PACKAGES
BUILD="$QUARRIX_ROOT/build"
mkdir -p "$BUILD"

echo "== building the host configuration in build/host"
quarrix_build_host "$BUILD/host"

INDEX="$BUILD/demo/CAB/cabinet.dat"
# Written once: a dump file the user made while searching may lie among its folders (the
# search makes each folder the current directory), so an existing demo cabinet is kept.
if [ ! -f "$INDEX" ]; then
  echo "== writing the demo cabinet into build/demo"
  "$BUILD/host/tools/make_demo_cabinet" "$BUILD/demo"
fi
echo "== quarrix folders $INDEX"
echo "(display name, a tab, the directory reference; the baskets' references begin with ¬, the cabinet's byte 0xAC)"
"$BUILD/host/cli/quarrix" folders "$INDEX"

echo "== building the Windows configuration in build/win32"
quarrix_build_windows "$BUILD/win32"
WINE_RUN="$BUILD/win32/wine-run.sh"
# The demo's own Wine prefix, apart from the tests' one: the settings made in the program
# survive the next run of this script and of the tests. Its first use takes about 10 s.
export QUARRIX_WINEPREFIX="$BUILD/demo-wineprefix"
"$WINE_RUN" cmd /c exit >/dev/null 2>&1
SETTINGS="$QUARRIX_WINEPREFIX/drive_c/windows/quarrix.ini"
if [ -f "$SETTINGS" ]; then
  echo "quarrix.ini: keeping your settings in $SETTINGS"
else
  # Wine shows the Unix root as drive Z:.
  WINDOWS_INDEX="Z:$(printf '%s' "$INDEX" | tr '/' '\\')"
  printf '[Directorys]\r\nCab=%s\r\nAuxCab=%s\r\n' "$WINDOWS_INDEX" "$WINDOWS_INDEX" >"$SETTINGS"
  printf 'quarrix.ini: Cab and AuxCab = %s\n' "$WINDOWS_INDEX"
fi

if [ -z "$DISPLAY" ]; then
  echo "No display (\$DISPLAY is empty): QUARRIX.EXE needs one. Run this script from a desktop session,"
  echo "or start the program on a virtual display:"
  echo "  QUARRIX_WINEPREFIX=$QUARRIX_WINEPREFIX xvfb-run -a -s '-screen 0 1024x768x24' $WINE_RUN $BUILD/win32/bin/QUARRIX.EXE"
  exit 0
fi
echo "== starting QUARRIX.EXE (Cabinet Search opens a search window on the demo cabinet)"
cd "$BUILD/win32/bin"
exec "$WINE_RUN" QUARRIX.EXE
