#!/bin/sh
# The package check of tools/need_packages.sh against stand-in dpkg-query, apt-get and id on
# PATH, the way a fresh machine, a non-root user and a broken apt would meet it. The check runs
# under set -e, as in the demo and test scripts.
# Usage: need_packages_test.sh SOURCE_ROOT WORK_DIR
root=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"

# dpkg-query: "installed" for the names in STANDIN_INSTALLED, "not installed" (exit 0) for those
# in STANDIN_REMOVED, and for any other name the failure of a package it has never heard of.
cat >"$work/bin/dpkg-query" <<'STANDIN'
#!/bin/sh
for package; do :; done
case " $STANDIN_INSTALLED " in *" $package "*) printf 'install ok installed'; exit 0 ;; esac
case " $STANDIN_REMOVED " in *" $package "*) printf 'deinstall ok config-files'; exit 0 ;; esac
echo "dpkg-query: no packages found matching $package" >&2
exit 1
STANDIN
# apt-get: notes each call; STANDIN_APT is "works", "fails" or "stale" (install fails until
# update has run).
cat >"$work/bin/apt-get" <<'STANDIN'
#!/bin/sh
echo "$*" >>"$STANDIN_CALLS"
case "$STANDIN_APT:$1" in
  works:*) exit 0 ;;
  stale:update) touch "$STANDIN_CALLS.updated"; exit 0 ;;
  stale:install) [ -f "$STANDIN_CALLS.updated" ] && exit 0 ;;
esac
echo "E: Unable to locate package $4" >&2
exit 100
STANDIN
cat >"$work/bin/id" <<'STANDIN'
#!/bin/sh
[ "$1" = -u ] && echo "$STANDIN_UID"
STANDIN
chmod +x "$work/bin/"*

failures=0
fail() {
  echo "FAIL [$case_name]: $1"
  echo "  exit: $status"
  sed 's/^/  stdout: /' "$dir/stdout"
  sed 's/^/  stderr: /' "$dir/stderr"
  [ -f "$dir/calls" ] && sed 's/^/  apt-get: /' "$dir/calls"
  failures=$((failures + 1))
}

# run_case NAME UID APT: the check of five packages, of which "cmake" and "wine" are installed,
# "xvfb" was removed and "wixl" and "clang" were never seen.
run_case() {
  case_name=$1
  dir="$work/$1"
  mkdir -p "$dir/root"
  STANDIN_UID=$2 STANDIN_APT=$3 STANDIN_CALLS="$dir/calls" STANDIN_INSTALLED="cmake wine $4" \
    STANDIN_REMOVED=xvfb QUARRIX_ROOT="$dir/root" PATH="$work/bin:$PATH" \
    sh -e -c '. "$1/tools/need_packages.sh"; quarrix_need_packages cmake xvfb wine wixl clang; echo returned' \
    sh "$root" >"$dir/stdout" 2>"$dir/stderr"
  status=$?
}
calls() { cat "$dir/calls" 2>/dev/null; }
last_error_line() { tail -n 1 "$dir/stderr"; }
missing_install="install -y --no-install-recommends xvfb wixl clang"

run_case missing_as_root 0 works ""
[ "$status" -eq 0 ] && grep -qx returned "$dir/stdout" || fail "the check did not return"
[ "$(calls)" = "$missing_install" ] || fail "apt-get was not called with exactly the missing packages"
[ -f "$dir/root/build/apt.log" ] || fail "no apt log in build/"

run_case stale_package_lists 0 stale ""
[ "$status" -eq 0 ] && grep -qx returned "$dir/stdout" || fail "the check did not return after updating the lists"
[ "$(calls)" = "$(printf '%s\nupdate\n%s' "$missing_install" "$missing_install")" ] ||
  fail "a failed install was not followed by update and one more install"

run_case missing_not_root 1000 works ""
[ "$status" -eq 1 ] || fail "exit status is not 1"
[ -z "$(calls)" ] || fail "apt-get was called without root"
grep -qx "These Debian packages are missing: xvfb wixl clang" "$dir/stderr" || fail "the missing packages are not listed"
grep -qx "  sudo apt-get install xvfb wixl clang" "$dir/stderr" || fail "no sudo apt-get install line"
last_error_line | grep -q "missing Debian packages; install them" || fail "the last line does not say what to do"
grep -qx returned "$dir/stdout" && fail "the script went on"

run_case apt_failing 0 fails ""
[ "$status" -eq 1 ] || fail "exit status is not 1"
grep -q "E: Unable to locate package" "$dir/stderr" || fail "the end of the apt log is not shown"
last_error_line | grep -q "apt-get could not install: xvfb wixl clang\. Mend the cause above" ||
  fail "no one-line error naming the packages"
grep -qx returned "$dir/stdout" && fail "the script went on"

run_case nothing_missing 0 works "xvfb wixl clang"
[ "$status" -eq 0 ] && grep -qx returned "$dir/stdout" || fail "the check did not return"
[ -z "$(calls)" ] || fail "apt-get was called with nothing missing"
[ -s "$dir/stderr" ] && fail "something was written to standard error"

# The build's own list on a machine that has everything but liburing-dev (the host build links
# its liburing.a): the same message as for any other missing package.
case_name=build_list_without_liburing
dir="$work/$case_name"
mkdir -p "$dir/root"
STANDIN_UID=1000 STANDIN_APT=works STANDIN_CALLS="$dir/calls" QUARRIX_ROOT="$dir/root" PATH="$work/bin:$PATH" \
  sh -e -c '. "$1/tools/need_packages.sh"
            STANDIN_INSTALLED=$(echo " $QUARRIX_BUILD_PACKAGES " | sed "s/ liburing-dev / /") STANDIN_REMOVED="" \
              quarrix_need_packages $QUARRIX_BUILD_PACKAGES' sh "$root" >"$dir/stdout" 2>"$dir/stderr"
status=$?
[ "$status" -eq 1 ] || fail "exit status is not 1"
grep -qx "These Debian packages are missing: liburing-dev" "$dir/stderr" || fail "liburing-dev is not named as missing"
last_error_line | grep -q "missing Debian packages; install them" || fail "the last line does not say what to do"

[ "$failures" -eq 0 ] && echo "all set-up cases passed"
exit "$failures"
