#!/bin/sh
# Installs the Debian packages the build needs, when any is missing.
# As root it runs apt-get itself; otherwise it prints the one command to run.
set -eu

packages="build-essential cmake ninja-build pkg-config libsdl2-dev zlib1g-dev \
libgtest-dev libgmock-dev libbenchmark-dev libfreetype-dev fonts-dejavu-core $*"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "setup: installing$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends $missing
else
    echo "setup: missing packages:$missing"
    echo "run:   sudo apt-get install -y$missing"
    exit 1
fi
