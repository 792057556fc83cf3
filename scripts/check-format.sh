#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it
# (.clang-format at the root); prints the files and the command that mends them.
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-15
command -v "$format" >/dev/null || { echo "$format is missing: scripts/setup-deps.sh installs it" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
drift=()
for file in "${files[@]}"; do
    if ! "$format" --dry-run -Werror "$file" >/dev/null 2>&1; then
        drift+=("$file")
    fi
done
if [ ${#drift[@]} -gt 0 ]; then
    printf 'Not formatted: %s\n' "${drift[@]}" >&2
    echo "Mend with: $format -i ${drift[*]}" >&2
    exit 1
fi
echo "Formatting: ${#files[@]} files as .clang-format says."
