#!/usr/bin/env bash
# Makes the Debian package from a build folder, lists its contents and checks
# it with lintian (which must find no error).
#   scripts/package.sh [BUILD_DIR]     (default build/default; built first if needed)
# Prints the package's path on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset default >/dev/null
fi
cmake --build "$build" --target tonrix tonrix-inspect tonrix-resources tonrix-docs >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls -t "$build"/tonrix_*.deb | head -1)"

echo "== $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\|Recommends\|Section\|Installed-Size\):/  \1:/p'
echo "== contents"
dpkg-deb --contents "$deb" | awk '{ print "  " $6 }'
echo "== lintian"
# Errors fail; warnings and notes are shown. The package is built outside
# Debian's archive tooling, so the tags about its origin are not ours to mend.
lintian --fail-on error --suppress-tags no-copyright-file "$deb" | sed 's/^/  /' || {
  echo "lintian found errors" >&2
  exit 1
}
echo "$deb"
