# Sourced by the tests written in sh: fail counts a failure, fresh_directory makes a work folder.
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
# Makes "$1" an empty directory (removing what was there) and prints its absolute path.
fresh_directory() {
  rm -rf "$1"
  mkdir -p "$1"
  (cd "$1" && pwd)
}
