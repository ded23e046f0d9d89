# The quick start: `make run` walks the maze, `make test` runs every test.
#
#   make             build the programs and the data set into $(BUILD)
#   make run         the same, then walk the maze in $(BUILD)/data
#   make test        the test tools too, then build and run every test
#   make bench       the benchmarks
#   make install     PREFIX (default /usr/local) and DESTDIR honoured
#   make uninstall   removes what the install's manifest lists
#
# `make run` installs (scripts/bootstrap.sh run) and builds only what the
# programs need; `make test` adds the test tools and the tests in the same
# build folder, so that neither rebuilds what the other built.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WERROR ?= OFF
CMAKE_ARGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

MAKEFLAGS += --no-print-directory

.PHONY: all build run test bench install uninstall clean

all: build

build:
	@scripts/bootstrap.sh run
	@scripts/configure.sh $(BUILD) -DMAZEWALK_WERROR=$(WERROR) $(CMAKE_ARGS)
	@cmake --build $(BUILD) -j $(JOBS) --target programs

run: build
	@cd $(BUILD)/data && ../bin/mazewalk

test:
	@scripts/bootstrap.sh test
	@scripts/configure.sh $(BUILD) -DMAZEWALK_TESTS=ON -DMAZEWALK_BENCH=ON -DMAZEWALK_WERROR=$(WERROR) $(CMAKE_ARGS)
	@cmake --build $(BUILD) -j $(JOBS)
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench:
	@scripts/bootstrap.sh test
	@scripts/configure.sh $(BUILD) -DMAZEWALK_BENCH=ON -DMAZEWALK_WERROR=$(WERROR) $(CMAKE_ARGS)
	@cmake --build $(BUILD) -j $(JOBS)
	@scripts/bench.sh $(BUILD)

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@DESTDIR="$(DESTDIR)" cmake -DPREFIX="$(PREFIX)" -P install/uninstall.cmake

clean:
	rm -rf $(BUILD)
