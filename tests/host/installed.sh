#!/usr/bin/env bash
# tests/host/installed.sh BUILD SOURCE CXX [FLAGS...]: the installed layout.
# The programs in bin/ find the Tarvik library, the engine library and the
# template model in lib/ without being told where: ratebq-build encodes
# against the template model there, tarvik-host loads the library from
# there. The include folder holds the host's header and what it includes, no
# more, and samples/find-package builds against the install alone (with CXX
# and FLAGS, the build's compiler and sanitizers) and counts the library.
set -euo pipefail
build=$1 source=$2 cxx=$3
shift 3
flags="$*"
prefix=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-installed-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
export WINPORT_REGISTRY=$prefix/registry

"$prefix/bin/ratebq-build" "$source/samples/RateLibrary.json" "$prefix/libraries/lib" --password pw \
  --reg "$prefix/lib.reg" --bqid 7 --region R --period P --type T --region-id 1 --period-id 2 >/dev/null
"$prefix/bin/winreg" import "$prefix/lib.reg"
expect() {  # expect WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] || { printf '%s: expected\n%s\ngot\n%s\n' "$1" "$2" "$3" >&2; exit 1; }
}
expect list "$(printf '0\t7\tR\tP\tT\tRPT\t%s' "$prefix/libraries/lib")" "$("$prefix/bin/tarvik-host" list)"
expect check-password true "$("$prefix/bin/tarvik-host" check-password 7 pw)"
"$prefix/bin/tarvik-host" load 7 --password pw --codes 010501005 --summary | grep -q "^$(printf 'BQItem\t')[1-9]" ||
  { echo "load: no bill item" >&2; exit 1; }

include=$prefix/include/tarvik
echo '#include "RateIntf/Tarvik.h"' >"$prefix/host.cpp"
reached=$("$cxx" -std=c++20 -MM -I"$include" "$prefix/host.cpp" | tr -s ' \\' '\n\n' | sed -n "s|^$include/||p" | sort)
expect headers "$reached" "$(cd "$include" && find . -type f | sed 's|^\./||' | sort)"
cmake -S "$source/samples/find-package" -B "$prefix/find-package" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$prefix/find-package" >/dev/null
expect count-libraries 1 "$("$prefix/find-package/count-libraries")"
echo "installed under $prefix: ratebq-build, tarvik-host and a host built against the install found the modules"
