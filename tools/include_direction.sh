#!/bin/sh
# Lists the include edges between the program's folders ("from -> to  count") and fails when an
# include goes against the layering: core below the platform stand-ins below the windows below
# the application. Every include of the program is written from the source root
# ("folder/file.h"), so the folder of a file and of what it includes can be read off the paths.
#
# Ranks (an include may only go to a lower rank, or stay inside its own unit):
#   -1 text (the text toolkit)   0 platform/dosfs   0.5 platform/console (it uses the file
#   services' handle owners)   1 cabinet   2 search   3 viewer (its core files)   4 cli
#   10 platform/ctl3d, platform/bwcc   11 platform/owl   12 winbase
#   13 viewer-window (QuarrixView), plugin   14 searchwin   15 app
# The command line (4) is a program of its own: nothing includes it, and the windows (10 and up)
# may use the core (-1 to 3) only. tests/, tools/ and bench/ sit above everything and are not checked.
set -e
cd "$(dirname "$0")/.."
find text platform cabinet search viewer cli winbase searchwin plugin app \
     -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.rc' \) 2>/dev/null | sort |
  while read -r file; do
    grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true
  done |
  awk '
    function unit(path,   parts) {
      split(path, parts, "/")
      if (parts[1] == "platform") return parts[1] "/" parts[2]
      if (parts[1] == "viewer" && parts[2] ~ /^QuarrixView\./) return "viewer-window"
      return parts[1]
    }
    BEGIN {
      rank["text"] = -1; rank["platform/dosfs"] = 0; rank["platform/console"] = 0.5; rank["cabinet"] = 1; rank["search"] = 2; rank["viewer"] = 3
      rank["cli"] = 4
      rank["platform/ctl3d"] = 10; rank["platform/bwcc"] = 10; rank["platform/owl"] = 11
      rank["winbase"] = 12; rank["viewer-window"] = 13; rank["plugin"] = 13
      rank["searchwin"] = 14; rank["app"] = 15
    }
    {
      file = $0; sub(/:.*/, "", file)
      target = $0; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
      if (target !~ /\//) next  # a header of the system or beside the file (none of ours)
      from = unit(file); to = unit(target)
      if (from == to) next
      edge = from " -> " to
      count[edge]++
      if (!(from in rank) || !(to in rank) || rank[to] >= rank[from] || to == "cli" ||
          (rank[from] >= 10 && rank[to] == 4)) {
        wrong[edge] = wrong[edge] "    " file " includes " target "\n"
      }
    }
    END {
      n = 0
      for (edge in count) lines[++n] = edge
      for (i = 2; i <= n; i++)
        for (j = i; j > 1 && lines[j - 1] > lines[j]; j--) { t = lines[j]; lines[j] = lines[j - 1]; lines[j - 1] = t }
      bad = 0
      for (i = 1; i <= n; i++) {
        mark = (lines[i] in wrong) ? "  AGAINST THE DIRECTION" : ""
        printf "%-34s %3d%s\n", lines[i], count[lines[i]], mark
        if (mark != "") { printf "%s", wrong[lines[i]]; bad = 1 }
      }
      exit bad
    }'
