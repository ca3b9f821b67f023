# Sourced by the demo, test and release scripts (which set QUARRIX_ROOT and run under set -e).
# Every failure ends the script with one line on standard error that says what failed and what
# to do, after the last lines of the log concerned.

# The Debian packages, each named once. Versioned compilers are reached through Debian's
# meta-packages (clang, libclang-rt-dev), so the lists outlive one compiler release. The host
# build links liburing statically (liburing-dev's liburing.a).
QUARRIX_BUILD_PACKAGES="cmake make g++ libgtest-dev liburing-dev googletest g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 fonts-wine xvfb xauth"
QUARRIX_RELEASE_PACKAGES="$QUARRIX_BUILD_PACKAGES wixl msitools dpkg-dev"
QUARRIX_TEST_PACKAGES="$QUARRIX_RELEASE_PACKAGES clang clang-format libclang-rt-dev man-db xdotool python3 zsh fish lintian"
# Parallel jobs of the builds and tests: every processor, unless QUARRIX_JOBS says otherwise.
QUARRIX_JOBS=${QUARRIX_JOBS:-$(nproc 2>/dev/null || echo 2)}

# Ends the script: the first compiler errors and the last lines of log "$1" (when given and
# present; a parallel build's last lines need not hold its error), then the line "$2".
quarrix_fail() {
  if [ -n "$1" ] && [ -f "$1" ]; then
    if grep -q 'error:' "$1"; then
      echo "---- first errors in $1:" >&2
      grep -m 10 'error:' "$1" >&2
    fi
    echo "---- last lines of $1:" >&2
    tail -n 25 "$1" >&2
    echo "----" >&2
  fi
  echo "$(basename "$0"): $2" >&2
  exit 1
}

# Makes sure the Debian packages named in "$@" are installed. As root the missing ones are
# installed with apt-get (log in build/apt.log); otherwise they are listed with the command that
# installs them, and the script ends.
quarrix_need_packages() {
  missing=""
  for package in "$@"; do
    # dpkg-query fails for a package it has never seen; that is a missing package, not an error.
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) || status=""
    case "$status" in
      *"install ok installed"*) ;;
      *) missing="$missing $package" ;;
    esac
  done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "These Debian packages are missing:$missing" >&2
    echo "  sudo apt-get install$missing" >&2
    quarrix_fail "" "missing Debian packages; install them with the line above, then run this script again."
  fi
  mkdir -p "$QUARRIX_ROOT/build"
  log="$QUARRIX_ROOT/build/apt.log"
  echo "== installing the missing Debian packages:$missing (log: $log)"
  export DEBIAN_FRONTEND=noninteractive
  # A fresh machine has no package lists yet: on failure, update them and try once more.
  if ! apt-get install -y --no-install-recommends $missing >"$log" 2>&1; then
    { apt-get update && apt-get install -y --no-install-recommends $missing; } >>"$log" 2>&1 ||
      quarrix_fail "$log" "apt-get could not install:$missing. Mend the cause above (network, sources.list, disk space), then run this script again."
  fi
}

# Configures build folder "$2" with the remaining arguments and builds it: every target, or only
# those named in QUARRIX_BUILD_TARGETS. "$1" names the configuration in the error lines.
quarrix_build() {
  what=$1
  dir=$2
  shift 2
  mkdir -p "$(dirname "$dir")"
  cmake -S "$QUARRIX_ROOT" -B "$dir" "$@" >"$dir.configure.log" 2>&1 ||
    quarrix_fail "$dir.configure.log" "configuring the $what build in $dir failed (log: $dir.configure.log)."
  cmake --build "$dir" -j"$QUARRIX_JOBS" ${QUARRIX_BUILD_TARGETS:+--target $QUARRIX_BUILD_TARGETS} >"$dir.build.log" 2>&1 ||
    quarrix_fail "$dir.build.log" "the $what build in $dir failed (log: $dir.build.log)."
}

# Configures and builds a host configuration in "$1"; the remaining arguments go to cmake.
quarrix_build_host() {
  quarrix_build host "$@"
}

# Configures and builds the Windows configuration in "$1"; the remaining arguments go to cmake.
quarrix_build_windows() {
  dir=$1
  shift
  quarrix_build Windows "$dir" -DCMAKE_TOOLCHAIN_FILE="$QUARRIX_ROOT/cmake/mingw-w64.cmake" "$@"
}

# Prints the project's version as configured in build folder "$1".
quarrix_project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}
