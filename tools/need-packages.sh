# Sourced by the demo and test scripts: makes sure the Debian packages named in "$@" are
# installed. As root the missing ones are installed with apt-get; otherwise they are listed and
# the script stops.
quarrix_need_packages() {
  missing=""
  for package in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)
    case "$status" in
      *"install ok installed"*) ;;
      *) missing="$missing $package" ;;
    esac
  done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing missing Debian packages:$missing"
    export DEBIAN_FRONTEND=noninteractive
    if ! apt-get install -y --no-install-recommends $missing >/tmp/quarrix-apt.log 2>&1; then
      apt-get update >/tmp/quarrix-apt.log 2>&1 &&
        apt-get install -y --no-install-recommends $missing >>/tmp/quarrix-apt.log 2>&1 || {
          echo "apt-get could not install:$missing (see /tmp/quarrix-apt.log)" >&2
          exit 1
        }
    fi
  else
    echo "These Debian packages are missing:$missing" >&2
    echo "Install them as root:  sudo apt-get install$missing" >&2
    exit 1
  fi
}

QUARRIX_BUILD_PACKAGES="cmake make g++ libgtest-dev googletest g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 fonts-wine xvfb xauth"
QUARRIX_JOBS=$(nproc 2>/dev/null || echo 2)

# Configures and builds the Windows configuration in "$1".
quarrix_build_windows() {
  cmake -S "$QUARRIX_ROOT" -B "$1" -DCMAKE_TOOLCHAIN_FILE="$QUARRIX_ROOT/cmake/mingw-w64.cmake" >"$1.configure.log" 2>&1 ||
    { cat "$1.configure.log"; exit 1; }
  cmake --build "$1" -j"$QUARRIX_JOBS" >"$1.build.log" 2>&1 || { tail -60 "$1.build.log"; exit 1; }
}

# Configures and builds a host configuration in "$1"; the remaining arguments go to cmake.
quarrix_build_host() {
  dir=$1
  shift
  cmake -S "$QUARRIX_ROOT" -B "$dir" "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
  cmake --build "$dir" -j"$QUARRIX_JOBS" >"$dir.build.log" 2>&1 || { tail -60 "$dir.build.log"; exit 1; }
}
