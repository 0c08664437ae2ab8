#!/bin/sh
# Checks that every C and C++ source follows the repository's .clang-format
# (hand-laid tables sit between "clang-format off" and "on" comments).
# Usage: scripts/check-format.sh [clang-format program]
set -e
cd "$(dirname "$0")/.."
format="${1:-clang-format}"
find engine eval frontend book tablebase epd tests \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 |
  xargs -0 "$format" --dry-run --Werror
