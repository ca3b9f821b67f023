#!/bin/sh
# Builds both configurations and runs every test: the native tests (plain and under ASan/UBSan,
# the set-up's own test among them), a short fuzz run, the Win32 tests under Wine in a private
# prefix inside build/, and the release files of tools/release.sh as a user gets them. The test
# builds treat compiler warnings as errors.
set -e
QUARRIX_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$QUARRIX_ROOT/tools/need_packages.sh"
quarrix_need_packages $QUARRIX_TEST_PACKAGES
BUILD="$QUARRIX_ROOT/build"
mkdir -p "$BUILD"
# Searches keep a pack of each cabinet in the user's cache: the tests' packs go to a cache of
# their own in the build folder, so that a run touches nothing of the user's.
XDG_CACHE_HOME="$BUILD/test-cache"
export XDG_CACHE_HOME

echo "== host build and native tests"
quarrix_build_host "$BUILD/host" -DQUARRIX_WERROR=ON
(cd "$BUILD/host" && ctest --output-on-failure -j"$QUARRIX_JOBS") ||
  quarrix_fail "" "native tests failed (output above); rerun one with: cd build/host && ctest --output-on-failure -R NAME"

echo "== native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
quarrix_build_host "$BUILD/sanitize" -DQUARRIX_WERROR=ON -DQUARRIX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd "$BUILD/sanitize" && ctest --output-on-failure -j"$QUARRIX_JOBS") ||
  quarrix_fail "" "native tests under the sanitizers failed (output above); rerun one with: cd build/sanitize && ctest --output-on-failure -R NAME"

echo "== short fuzz run"
quarrix_build_host "$BUILD/fuzz" -DQUARRIX_WERROR=ON -DQUARRIX_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
(cd "$BUILD/fuzz" && ctest --output-on-failure -L fuzz) ||
  quarrix_fail "" "the fuzz run found a fault (output above; the input that failed is named there)."

echo "== Windows build and Win32 tests under Wine"
quarrix_build_windows "$BUILD/win32" -DQUARRIX_WERROR=ON
# wineserver -k inside the same X session, or Xvfb's exit breaks the last connection.
xvfb-run -a -s '-screen 0 1024x768x24' sh -c '
  cd "$1" && ctest --output-on-failure -j"$2"; rc=$?
  WINEPREFIX="$1/wineprefix" TMPDIR="$1/winetmp" wineserver -k 2>/dev/null
  exit $rc' sh "$BUILD/win32" "$QUARRIX_JOBS" ||
  quarrix_fail "" "Win32 tests failed (output above); rerun one as the README's inner loop shows."

echo "== release files (tools/release.sh) and their tests"
sh "$QUARRIX_ROOT/tools/release.sh"
xvfb-run -a -s '-screen 0 1024x768x24' sh "$QUARRIX_ROOT/tests/release/release_test.sh" "$BUILD/release" \
  "$(quarrix_project_version "$BUILD/release-build/host")" "$BUILD/release-build/win32/wine-run.sh" "$BUILD/release-test" ||
  quarrix_fail "" "the release tests failed (output above); rerun them with the last two commands of tools/test.sh."
