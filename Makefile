# The quick start: `make run` walks the maze, `make test` runs every test.
#
#   make             build the programs and the data set into $(BUILD)
#   make run         the same, then walk the maze in $(BUILD)/data
#   make test        the test tools too, then build and run every test
#   make check       the same build, then only the quick tests (a few seconds);
#                    make test-quick is another name for it
#   make bench       the benchmarks
#   make install     PREFIX (default /usr/local) and DESTDIR honoured
#   make uninstall   removes what the install's manifest lists
#   make deb         the Debian package, $(DEB_BUILD)/mazewalk_VERSION_ARCH.deb
#   make web         the web page in $(WEB_BUILD)/site
#   make test-web    the page in headless Chromium (CI runs it after make test)
#   make bench-web   the page benchmark: first frame and frame against their floors
#
# `make run` installs (scripts/bootstrap.sh run) and builds only what the
# programs need; `make test` adds the test tools and the tests in the same
# build folder, so that neither rebuilds what the other built.
#
# JOBS=N limits the build's parallel jobs (default: every core).  The
# build's own lines go to standard error, and only when they say something
# (scripts/configure.sh: the summary when it configures; scripts/build.sh:
# the progress on a terminal, one line when it made something), so that
# `make run`'s standard output is the program's.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WERROR ?= OFF
CMAKE_ARGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

MAKEFLAGS += --no-print-directory

.PHONY: all build run test check test-quick test-build bench install uninstall clean

all: build

build:
	@scripts/bootstrap.sh run
	@scripts/configure.sh $(BUILD) -DMAZEWALK_WERROR=$(WERROR) $(CMAKE_ARGS)
	@scripts/build.sh $(BUILD) $(JOBS) programs

run: build
	@$(BUILD)/bin/mazewalk $(BUILD)/data

# Every test, or the quick ones alone (the label quick: see CONTRIBUTING.md);
# the tests that need root only for root.
NOT_ROOT = $(if $(filter 0,$(shell id -u)),,-LE '^root$$')
test: test-build
	@scripts/ctest_lines.sh $(BUILD) $(JOBS) $(NOT_ROOT)

check test-quick: test-build
	@scripts/ctest_lines.sh $(BUILD) $(JOBS) -L '^quick$$' $(NOT_ROOT)

test-build:
	@scripts/bootstrap.sh test
	@scripts/configure.sh $(BUILD) -DMAZEWALK_TESTS=ON -DMAZEWALK_BENCH=ON -DMAZEWALK_WERROR=$(WERROR) $(CMAKE_ARGS)
	@scripts/build.sh $(BUILD) $(JOBS)

bench:
	@scripts/bootstrap.sh test
	@scripts/configure.sh $(BUILD) -DMAZEWALK_BENCH=ON -DMAZEWALK_WERROR=$(WERROR) $(CMAKE_ARGS)
	@scripts/build.sh $(BUILD) $(JOBS)
	@scripts/bench.sh $(BUILD)

install: build
	@DESTDIR="$(DESTDIR)" scripts/install.sh $(BUILD) "$(PREFIX)"

uninstall:
	@DESTDIR="$(DESTDIR)" cmake -DPREFIX="$(PREFIX)" -P install/uninstall.cmake

# The Debian package (debian/), built with dpkg-buildpackage from a copy of
# the tree in $(DEB_BUILD)/src and checked with lintian, desktop-file-validate
# and appstreamcli: install it with apt install ./$(DEB_BUILD)/mazewalk_*.deb
.PHONY: deb
DEB_BUILD ?= build-deb
deb:
	@scripts/bootstrap.sh deb
	@scripts/deb.sh $(DEB_BUILD) $(JOBS)

# The README's clip, docs/walk.gif, from the key script docs/walk.keys.
.PHONY: walk-gif
walk-gif: build
	scripts/walk_gif.sh $(BUILD)

clean:
	rm -rf $(BUILD)

# The web page: mazewalk and patterngen built with Emscripten, the default
# data set, the desktop icon and the table of keys made by the native
# build's tools, the page in $(WEB_BUILD)/site/ (only what a web host
# serves), the web build's own files beside it.
.PHONY: web test-web bench-web clean-web
WEB_BUILD ?= build-web
# The address of the source that the page links to (empty: no link).
WEB_SOURCE_URL ?=
EM_ENV = EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs
# A new web build folder uses Ninja where it is installed, as the native one does.
WEB_GENERATOR = $(if $(wildcard $(WEB_BUILD)/CMakeCache.txt),,$(if $(shell command -v ninja),-G Ninja))
web:
	@scripts/bootstrap.sh web
	@scripts/configure.sh $(BUILD) -DMAZEWALK_WERROR=$(WERROR) $(CMAKE_ARGS)
	@scripts/build.sh $(BUILD) $(JOBS) data_set data_tables desktop_icon settings_docs
	@scripts/web_giflib.sh $(WEB_BUILD)/giflib
	@$(EM_ENV) emcmake cmake -S . -B $(WEB_BUILD) $(WEB_GENERATOR) -DCMAKE_BUILD_TYPE=Release \
	  -DMAZEWALK_TESTS=OFF -DMAZEWALK_BENCH=OFF -DMAZEWALK_WEB_DATA="$(abspath $(BUILD))/data" \
	  -DMAZEWALK_WEB_ICONS="$(abspath $(BUILD))/desktop" -DMAZEWALK_WEB_KEYS="$(abspath $(BUILD))/web/keys.html" \
	  -DMAZEWALK_WEB_GIFLIB="$(abspath $(WEB_BUILD))/giflib/src" \
	  -DMAZEWALK_WEB_SOURCE_URL="$(WEB_SOURCE_URL)" > $(WEB_BUILD)/configure.log 2>&1 || \
	  { cat $(WEB_BUILD)/configure.log >&2; exit 1; }
	@$(EM_ENV) scripts/build.sh $(WEB_BUILD) $(JOBS)
	@echo "web: the page is in $(WEB_BUILD)/site/; try it with: python3 -m http.server -b 127.0.0.1 -d $(WEB_BUILD)/site 8000" >&2

# The page in headless Chromium against the native programs.
test-web: build web
	@scripts/bootstrap.sh test-web
	@cd tests/web && npm ci --no-audit --no-fund --silent
	@cd tests/web && MAZEWALK_NATIVE="$(abspath $(BUILD))" MAZEWALK_WEB="$(abspath $(WEB_BUILD))/site" \
	  node --test --test-concurrency=1 *_test.mjs

# The page benchmark (tests/web/measure.mjs): its first frame against a
# static canvas page, its frame against the native program, interleaved.
bench-web: build web
	@scripts/bootstrap.sh test-web
	@cd tests/web && npm ci --no-audit --no-fund --silent
	@cd tests/web && MAZEWALK_NATIVE="$(abspath $(BUILD))" MAZEWALK_WEB="$(abspath $(WEB_BUILD))/site" node measure.mjs

clean: clean-web
clean-web:
	rm -rf $(WEB_BUILD)
