#!/bin/sh
# Each layer's sources include only headers of their own layer and of the
# layers below it. The layers, lowest first, are the folders of src/.
set -u
layers="platform shell net lisp sound script world render uikit game frontend app"
src="$(dirname "$0")/../src"
status=0
below=""
for layer in $layers; do
    below="$below $layer"
    for file in $(find "$src/$layer" -name '*.cpp' -o -name '*.h'); do
        for used in $(sed -n 's/^#include "\([a-z_]*\)\/.*/\1/p' "$file" | sort -u); do
            case " $below " in
            *" $used "*) ;;
            *) echo "${file#$src/}: includes $used/, a layer above $layer"; status=1 ;;
            esac
        done
    done
done
[ "$status" = 0 ] && echo "layers: every include points down"
exit $status
