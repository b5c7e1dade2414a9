#!/bin/bash
# Builds the page's voice: eSpeak NG compiled with emscripten from Debian's sources, and its data for the
# game's three languages. Usage: build-voice.sh SOURCES BUILD OUT (OUT gets espeak.js, espeak.wasm and
# voice-data.tar.gz). The voice data is compiled by a native build of the same sources.
set -euo pipefail
sources=$(realpath "$1")
build=$(realpath -m "$2")
out=$(realpath -m "$3")
here=$(cd "$(dirname "$0")/.." && pwd)
src=$sources/espeak-ng-1.52.0+dfsg
sonic=$sources/sonic-release-0.2.0
wrapper=$here/web/voice/kalvo_espeak.c
languages="cs en sk"
# The phoneme tables the three languages use: cs and sk build on pl and borrow from en, base2 and
# consonants. The others would only make the download larger (555 kB of phoneme data instead of 219 kB).
tables="base1 consonants base2 en pl sk cs"
# Klatt, speechPlayer and MBROLA serve only voice variants the game does not use; the threads of the
# asynchronous mode are not wanted in a worker.
common=(-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DUSE_MBROLA=OFF -DUSE_LIBPCAUDIO=OFF
        -DUSE_SPEECHPLAYER=OFF -DUSE_ASYNC=OFF -DUSE_KLATT=OFF)
jobs=$(nproc)

# Nothing to do when the outputs are newer than this script and the wrapper.
if [ -f "$out/voice-data.tar.gz" ] && [ "$out/voice-data.tar.gz" -nt "$0" ] && [ "$out/espeak.wasm" -nt "$wrapper" ]; then
  exit 0
fi
mkdir -p "$build" "$out"

# sonic (rates above 450 words a minute) given by path, so that eSpeak's CMake fetches nothing.
sonic_lib() { # COMPILER ARCHIVER FOLDER
  mkdir -p "$3"
  "$1" -O2 -fPIC -c "$sonic/sonic.c" -o "$3/sonic.o"
  "$2" rcs "$3/libsonic.a" "$3/sonic.o"
}

sonic_lib gcc ar "$build/native-sonic"
cmake -S "$src" -B "$build/native" "${common[@]}" -DSONIC_LIB="$build/native-sonic/libsonic.a" -DSONIC_INC="$sonic" >/dev/null
make -s -C "$build/native" -j"$jobs" espeak-ng-bin >/dev/null

# The data: phoneme tables, intonations and the three dictionaries.
data=$build/data
rm -rf "$data"
mkdir -p "$data/espeak-ng-data/voices" "$data/dictsource"
cp -r "$src/espeak-ng-data/lang" "$data/espeak-ng-data/"
cp -r "$src/phsource" "$data/"
awk -v keep=" $tables " '/^phonemetable / { on = index(keep, " " $2 " ") > 0 } !seen || on { print }
                         /^phonemetable / { seen = 1 }' "$src/phsource/phonemes" > "$data/phsource/phonemes"
espeak=(env "ESPEAK_DATA_PATH=$data" "$build/native/src/espeak-ng")
(cd "$data/phsource" && "${espeak[@]}" --compile-intonations >/dev/null && "${espeak[@]}" --compile-phonemes >/dev/null)
for language in $languages; do
  cp "$src/dictsource/${language}_"{rules,list} "$data/dictsource/"
  [ ! -f "$src/dictsource/${language}_emoji" ] || cp "$src/dictsource/${language}_emoji" "$data/dictsource/"
  (cd "$data/dictsource" && "${espeak[@]}" --compile="$language" >/dev/null 2>&1)
done
files=(phontab phonindex phondata intonations)
for language in $languages; do
  files+=("${language}_dict" "$(cd "$data/espeak-ng-data" && find lang -type f -name "$language")")
done
# Names sorted and times fixed: the same archive from build to build.
tar -C "$data" --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner --format=ustar \
  -cf - "${files[@]/#/espeak-ng-data/}" | gzip -9n > "$out/voice-data.tar.gz.part"

# The library with emscripten, and the wrapper the worker calls.
export NODE_PATH=/usr/share/nodejs # emscripten's JavaScript optimiser finds acorn there
sonic_lib emcc emar "$build/wasm-sonic"
emcmake cmake -S "$src" -B "$build/wasm" "${common[@]}" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DSONIC_LIB="$build/wasm-sonic/libsonic.a" -DSONIC_INC="$sonic" >/dev/null
make -s -C "$build/wasm" -j"$jobs" espeak-ng >/dev/null
exports=_kv_init,_kv_sample_rate,_kv_set_voice,_kv_set_rate,_kv_set_pitch,_kv_set_volume,_kv_synth,_kv_cancel
exports+=,_kv_seed,_malloc,_free
emcc -O2 -I"$src/src/include" "$wrapper" \
  "$build/wasm/src/libespeak-ng/libespeak-ng.a" "$build/wasm/src/ucd-tools/libucd.a" "$build/wasm-sonic/libsonic.a" \
  -sMODULARIZE=1 -sEXPORT_NAME=createEspeak -sENVIRONMENT=worker \
  -sFORCE_FILESYSTEM=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=8MB \
  -sEXPORTED_FUNCTIONS="$exports" -sEXPORTED_RUNTIME_METHODS=FS,stringToUTF8,lengthBytesUTF8 \
  -o "$out/espeak.js"
mv "$out/voice-data.tar.gz.part" "$out/voice-data.tar.gz"
