#!/bin/sh
# Fails when a C++ file of the project is not laid out as .clang-format says, naming the files.
# The layout is that of clang-format 14 (Debian 12's); another major version formats some
# constructs differently, so under one the check is skipped (exit 77) rather than failed.
cd "$(dirname "$0")/.." || exit 2
version=$(clang-format --version 2>/dev/null | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [ "$version" != 14 ]; then
  echo "clang-format 14 not found (found: ${version:-none}); layout not checked"
  exit 77
fi
files=$(find app bench cabinet cli platform plugin search searchwin tests tools viewer winbase \
          -type f \( -name '*.cpp' -o -name '*.h' \) -not -path 'tests/fuzz/corpus/*' | sort)
# One run over every file; its complaints begin with "FILE:LINE:COLUMN:".
unformatted=$(clang-format --dry-run --Werror $files 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: .*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "not laid out as .clang-format says (run clang-format -i on each):" $unformatted
  exit 1
fi
echo "every C++ file is laid out as .clang-format says"
