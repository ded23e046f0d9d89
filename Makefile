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
