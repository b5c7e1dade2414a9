#!/bin/bash
# Fetches the page's voice, eSpeak NG, and its speed-up library sonic as Debian ships their sources, into
# FOLDER (default build-voice/src), each file checked against its digest; unpacked with Debian's patches.
# bookworm's espeak-ng orig tarball is no longer served by the mirror, so trixie's 1.52.0+dfsg-5 is used.
set -euo pipefail
folder=${1:-build-voice/src}
pool=${KALVO_DEBIAN_POOL:-http://deb.debian.org/debian/pool/main}
# Each file: its place in the archive's pool, its SHA-256, and its SHA-1, by which Debian's snapshot archive
# keeps it for good once the pool has moved on to a newer version.
snapshot=${KALVO_DEBIAN_SNAPSHOT:-https://snapshot.debian.org/file}
files=(
  "e/espeak-ng/espeak-ng_1.52.0+dfsg-5.dsc 8d79bd4d12db56461ff02f7e7a4ba78b6c37b3c4cdbceefcf75cd76029883680 97b4c28cc7f03d931470b8fcee5ccd2c3e3e674b"
  "e/espeak-ng/espeak-ng_1.52.0+dfsg.orig.tar.gz d2a886bae3547a15c52801cb37e415230834a7ee7f9a57352b98d60454d97cea 5f7cbff586612db6f22bec47d6beb83d401c26fe"
  "e/espeak-ng/espeak-ng_1.52.0+dfsg-5.debian.tar.xz d253d81d2815194e2c13c1af77b6761c43db48848ca423430b4a8c416359b813 0e3bf35a3a25959b819757ae2f8c7204af938448"
  "s/sonic/sonic_0.2.0.orig.tar.gz c7827ce576838467590ffa1f935fbe1049e896dfed6c515cf569ad3779c24085 0c34542467e04c1509b824e7fc57ef223f7ed94f"
)
mkdir -p "$folder"
cd "$folder"
[ -f espeak-ng-1.52.0+dfsg/.unpacked ] && [ -f sonic-release-0.2.0/.unpacked ] && exit 0
for entry in "${files[@]}"; do
  read -r path digest sha1 <<<"$entry"
  name=${path##*/}
  if ! { [ -f "$name" ] && echo "$digest  $name" | sha256sum --quiet -c; }; then
    curl -fsS --retry 3 -o "$name.part" "$pool/$path" || curl -fsS --retry 3 -o "$name.part" "$snapshot/$sha1"
    mv "$name.part" "$name"
    echo "$digest  $name" | sha256sum --quiet -c
  fi
done
rm -rf espeak-ng-1.52.0+dfsg sonic-release-0.2.0
# The digests above were checked; the source package's signature cannot be, without its keyring.
dpkg-source --no-check -x espeak-ng_1.52.0+dfsg-5.dsc >/dev/null
tar xzf sonic_0.2.0.orig.tar.gz
touch espeak-ng-1.52.0+dfsg/.unpacked sonic-release-0.2.0/.unpacked
