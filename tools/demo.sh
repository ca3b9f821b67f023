#!/bin/sh
# Builds the host configuration, writes the demo cabinet into build/demo and lists its folders
# with `quarrix folders`.
set -e
QUARRIX_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$QUARRIX_ROOT/tools/need-packages.sh"
quarrix_need_packages cmake make g++ libgtest-dev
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
