# Two commands for a new machine:
#   make play   installs what is missing, builds the release program and starts the game
#   make test   installs what is missing, builds the debug preset and runs every test
# make test-fast runs every test but those labelled slow.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: play test test-fast deps deps-play release debug asan test-asan bench clean

deps:
	bash scripts/install-deps

deps-play:
	bash scripts/install-deps --play

release: deps-play
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

debug: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

play: release
	./build/release/apps/vellmora --assets data $(ARGS)

# Tests never touch the player's real data folder.
test: debug
	XDG_DATA_HOME=$(CURDIR)/build/debug/test-data-home ctest --preset debug -j $(JOBS)

test-fast: debug
	XDG_DATA_HOME=$(CURDIR)/build/debug/test-data-home ctest --preset debug -j $(JOBS) -LE slow

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

test-asan: asan
	XDG_DATA_HOME=$(CURDIR)/build/asan/test-data-home ctest --preset asan -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLMORA_BUILD_TESTS=OFF
	cmake --build build/bench -j $(JOBS) --target bench_engine bench_ui bench_render bench_battle bench_save
	for b in engine ui render battle save; do ./build/bench/bench/bench_$$b || exit 1; done

clean:
	rm -rf build
