# The two commands of the README. Both install the missing Debian packages first.
BUILD_DIR ?= build
TEST_DIR ?= build-test
CORE_DIR ?= build-core
JOBS ?= $(shell nproc)

WEB_DIR ?= build-web
# The page's own voice: eSpeak NG from Debian's sources, built with emscripten.
VOICE_DIR ?= build-voice
WEB_PORT ?= 8060
# Debian's emscripten finds its JavaScript optimiser's parser (node-acorn) only there.
export NODE_PATH = /usr/share/nodejs

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60

PACKAGE_DIR ?= build-package
# Debian's build flags with every hardening feature (immediate binding as well).
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags

.PHONY: all deps build run test core bench fuzz package format web web-site web-test-deps bench-web

all: build

deps:
	@bash tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVO_WERROR=OFF
	cmake --build $(BUILD_DIR) -j$(JOBS)

# Builds the program and starts it in run/, a working folder holding the data files.
run: build
	@bash tools/run.sh $(BUILD_DIR)

# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test. The core
# (runtime/, game/) is first built and tested alone, without Qt, so that nothing of Qt creeps into it.
test: deps core web-site web-test-deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DKALVO_SANITIZE=ON -DKALVO_WEB_SITE=$(CURDIR)/$(WEB_DIR)/site
	cmake --build $(TEST_DIR) -j$(JOBS)
	bash tools/test.sh $(TEST_DIR)

core: deps
	@! grep -rn '#include <Q' runtime game || { echo "Qt in the core (above)"; exit 1; }
	cmake -S . -B $(CORE_DIR) -DCMAKE_BUILD_TYPE=Debug -DKALVO_SANITIZE=ON -DKALVO_CORE_ONLY=ON
	cmake --build $(CORE_DIR) -j$(JOBS)
	cd $(CORE_DIR) && LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
	    ctest --output-on-failure -j$(JOBS) --timeout 600

# The web edition: the core compiled with emscripten and the page, one folder of static files
# ($(WEB_DIR)/site), served on http://localhost:$(WEB_PORT)/. The sound bank comes from the core's build,
# the voice from Debian's eSpeak NG sources (fetched once, each file checked against its digest).
web-site: deps
	cmake -S . -B $(CORE_DIR) -DCMAKE_BUILD_TYPE=Debug -DKALVO_SANITIZE=ON -DKALVO_CORE_ONLY=ON
	cmake --build $(CORE_DIR) --target soundbank
	bash tools/voice-sources.sh $(VOICE_DIR)/src
	bash tools/build-voice.sh $(VOICE_DIR)/src $(VOICE_DIR) $(VOICE_DIR)/out
	emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=Release -DKALVO_SOUNDBANK=$(CURDIR)/$(CORE_DIR)/data/sounds.dat \
	    -DKALVO_VOICE=$(CURDIR)/$(VOICE_DIR)/out
	cmake --build $(WEB_DIR) -j$(JOBS)

web: web-site
	node tools/serve.mjs $(WEB_DIR)/site $(WEB_PORT)

# The web edition's figures: a first visit's size and time, key → print, key → tone, the idle processor.
bench-web: web-site web-test-deps
	node bench/web.mjs $(WEB_DIR)/site

# The browser tests' npm packages, exactly as the lockfile pins them.
web-test-deps:
	@[ tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ] || \
	    npm ci --prefix tests/web --no-audit --no-fund

# Builds optimised and prints the speech figures: start latency, silencing, what waiting costs.
bench: build
	@bash tools/bench.sh $(BUILD_DIR)

# Builds the loaders' fuzz targets with clang and libFuzzer and runs each for FUZZ_SECONDS; a finding is
# left in $(FUZZ_DIR)/findings and fails the run. New cases of interest go into tests/fuzz/corpus/.
fuzz:
	@bash tools/install-deps.sh --fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug -DKALVO_FUZZ=ON -DKALVO_WERROR=OFF
	cmake --build $(FUZZ_DIR) -j$(JOBS)
	bash tools/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Builds the program for installation under /usr (without the tests: only what is packed), makes a Debian
# package of it with CPack, and checks the package: its files, its content unpacked and run, lintian.
package: deps
	cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release -DKALVO_WERROR=OFF -DCMAKE_INSTALL_PREFIX=/usr \
	    -DKALVO_INSTALL_BINDIR=games -DKALVO_DEBIAN_COPYRIGHT=ON -DKALVO_TESTS=OFF \
	    -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) --get CXXFLAGS) $$($(DEB_FLAGS) --get CPPFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) --get LDFLAGS)"
	cmake --build $(PACKAGE_DIR) -j$(JOBS)
	cd $(PACKAGE_DIR) && cpack -G DEB
	bash tools/package-check.sh $(PACKAGE_DIR)/kalvo_*_amd64.deb

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
