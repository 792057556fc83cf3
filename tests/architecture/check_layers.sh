#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer, or of another
# feature. Layers, lowest first: core, data, ui, features/<name>, app.
set -euo pipefail
src=${1:?usage: check_layers.sh <src folder>}
cd "$src"

rank() {
    case $1 in
        core) echo 0 ;; data) echo 1 ;; ui) echo 2 ;; features) echo 3 ;; app) echo 4 ;;
        *) echo -1 ;;
    esac
}

failures=0
while IFS= read -r file; do
    layer=${file%%/*}
    feature=""
    [[ $layer == features ]] && feature=$(cut -d/ -f2 <<<"$file")
    own=$(rank "$layer")
    while IFS= read -r included; do
        target=${included%%/*}
        their=$(rank "$target")
        ((their < 0)) && continue # a library's header or a generated file
        if ((their > own)); then
            echo "$file includes $included: $target is above $layer"
            failures=$((failures + 1))
        elif [[ $target == features && $layer == features ]]; then
            other=$(cut -d/ -f2 <<<"$included")
            if [[ $other != "$feature" ]]; then
                echo "$file includes $included: features/$feature may not use features/$other"
                failures=$((failures + 1))
            fi
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find core data ui features app -name '*.h' -o -name '*.cpp' | sort)

# The JSON parser (simdjson.h, 31,000 lines) is compiled only where JSON is
# read: core/json and the record readers' sources. A header that brings it
# in would compile it into every screen that includes that header.
parser_headers='#include ("core/json/json_reader.h"|"data/master_data/record_list_reading.h"|<simdjson.h>)'
while IFS= read -r file; do
    case $file in
        core/json/*) continue ;;
        data/master_data/record_list_reading.h) continue ;;
        *.h | ui/* | app/* | features/*/bloc/* | features/*/presentation/*) ;;
        *) continue ;;
    esac
    if grep -Eq "^$parser_headers" "$file"; then
        echo "$file includes the JSON parser: only core/json and record readers' sources may"
        failures=$((failures + 1))
    fi
done < <(find core data ui features app -name '*.h' -o -name '*.cpp' | sort)

if ((failures > 0)); then
    echo "$failures include(s) cross the layers (see docs/ARCHITECTURE.md)"
    exit 1
fi
echo "every include stays within its layer or below"
