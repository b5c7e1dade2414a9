#!/bin/bash
# Fetches the page's voice, eSpeak NG, and its speed-up library sonic as Debian ships their sources, into
# FOLDER (default build-voice/src), each file checked against its digest; unpacked with Debian's patches.
# bookworm's espeak-ng orig tarball is no longer served by the mirror, so trixie's 1.52.0+dfsg-5 is used.
set -euo pipefail
folder=${1:-build-voice/src}
pool=${KALVO_DEBIAN_POOL:-http://deb.debian.org/debian/pool/main}
files=(
  "e/espeak-ng/espeak-ng_1.52.0+dfsg-5.dsc 8d79bd4d12db56461ff02f7e7a4ba78b6c37b3c4cdbceefcf75cd76029883680"
  "e/espeak-ng/espeak-ng_1.52.0+dfsg.orig.tar.gz d2a886bae3547a15c52801cb37e415230834a7ee7f9a57352b98d60454d97cea"
  "e/espeak-ng/espeak-ng_1.52.0+dfsg-5.debian.tar.xz d253d81d2815194e2c13c1af77b6761c43db48848ca423430b4a8c416359b813"
  "s/sonic/sonic_0.2.0.orig.tar.gz c7827ce576838467590ffa1f935fbe1049e896dfed6c515cf569ad3779c24085"
)
mkdir -p "$folder"
cd "$folder"
[ -f espeak-ng-1.52.0+dfsg/.unpacked ] && [ -f sonic-release-0.2.0/.unpacked ] && exit 0
for entry in "${files[@]}"; do
  read -r path digest <<<"$entry"
  name=${path##*/}
  if ! { [ -f "$name" ] && echo "$digest  $name" | sha256sum --quiet -c; }; then
    curl -fsS --retry 3 -o "$name.part" "$pool/$path"
    mv "$name.part" "$name"
    echo "$digest  $name" | sha256sum --quiet -c
  fi
done
rm -rf espeak-ng-1.52.0+dfsg sonic-release-0.2.0
# The digests above were checked; the source package's signature cannot be, without its keyring.
dpkg-source --no-check -x espeak-ng_1.52.0+dfsg-5.dsc >/dev/null
tar xzf sonic_0.2.0.orig.tar.gz
touch espeak-ng-1.52.0+dfsg/.unpacked sonic-release-0.2.0/.unpacked
