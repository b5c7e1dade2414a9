#!/usr/bin/env bash
# Checks the built Debian package as a packager would: the files it holds, its content unpacked into a
# temporary root and run from there, and lintian with no error.
set -euo pipefail
deb=$(realpath "$1")
root=$(mktemp -d /tmp/kalvo-package-XXXXXX)
trap 'rm -rf "$root"' EXIT

listing=$(dpkg-deb -c "$deb")
missing=0
for path in ./usr/games/kalvo ./usr/share/kalvo/sounds.dat ./usr/share/kalvo/czech.zbt \
    ./usr/share/kalvo/czech.zky ./usr/share/kalvo/english.zky ./usr/share/kalvo/slovak.zky \
    ./usr/share/kalvo/data.dta ./usr/share/applications/kalvo.desktop \
    ./usr/share/metainfo/cz.kalvo.kalvo.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/kalvo.svg \
    ./usr/share/icons/hicolor/symbolic/apps/kalvo-symbolic.svg \
    ./usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/kalvo.png \
    ./usr/share/man/man6/kalvo.6.gz ./usr/share/doc/kalvo/copyright ./usr/share/doc/kalvo/changelog.gz \
    ./usr/share/doc/kalvo/screenshot.png; do
    if ! grep -qF " $path" <<<"$listing"; then
        echo "package-check: $path is not in the package" >&2
        missing=1
    fi
done
[ "$missing" = 0 ] || exit 1

dpkg-deb -x "$deb" "$root"
version=$("$root/usr/games/kalvo" --version)
echo "package-check: the unpacked program says: $version"
help=$("$root/usr/games/kalvo" --help)
[[ $help == *"$root/usr/share/kalvo"* ]] ||
    { echo "package-check: --help does not name the unpacked data folder: $help" >&2; exit 1; }

# Errors fail the check; warnings and notes are shown.
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
echo "$report"
if grep -q '^E:' <<<"$report"; then
    echo "package-check: lintian reports errors" >&2
    exit 1
fi
echo "package-check: $(basename "$deb") is complete, runs unpacked, and lintian reports no error"
