# The quick start: `make run` walks the maze, `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WERROR ?= OFF
CMAKE_ARGS ?=

.PHONY: run test bench build bootstrap clean

bootstrap:
	@scripts/bootstrap.sh

build: bootstrap
	cmake -S . -B $(BUILD) -DMAZEWALK_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/data && ../bin/mazewalk

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	scripts/bench.sh $(BUILD)

# The README's clip, docs/walk.gif, from the key script docs/walk.keys.
.PHONY: walk-gif
walk-gif: build
	scripts/walk_gif.sh $(BUILD)

clean:
	rm -rf $(BUILD)

# The web page (build-web/): mazewalk and patterngen built with Emscripten,
# the default data set drawn by the native build's tools and packed in.
.PHONY: web test-web clean-web
WEB_BUILD ?= build-web
EM_ENV = EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs
web: bootstrap
	cmake -S . -B $(BUILD) -DMAZEWALK_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target data_set data_tables
	scripts/web_giflib.sh $(WEB_BUILD)/giflib
	$(EM_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DMAZEWALK_TESTS=OFF -DMAZEWALK_BENCH=OFF -DMAZEWALK_WEB_DATA=$(abspath $(BUILD))/data \
	  -DMAZEWALK_WEB_GIFLIB=$(abspath $(WEB_BUILD))/giflib/src
	$(EM_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "web: serve it with: python3 -m http.server -b 127.0.0.1 -d $(WEB_BUILD) 8000"

# The page in headless Chromium against the native programs.
test-web: build web
	cd tests/web && npm ci --no-audit --no-fund --silent
	cd tests/web && MAZEWALK_NATIVE=$(abspath $(BUILD)) MAZEWALK_WEB=$(abspath $(WEB_BUILD)) \
	  node --test --test-concurrency=1 web_test.mjs

clean: clean-web
clean-web:
	rm -rf $(WEB_BUILD)
