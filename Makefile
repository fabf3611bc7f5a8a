# The two commands of the README, and a few more.
#   make demo   the main job on the bundled example
#   make test   the whole test suite (Linux, sanitizers, 32-bit Windows under wine)
#   make bench  the benchmarks
#   make lv2    the LV2 plug-in, installed into ~/.lv2

.PHONY: deps demo test bench lv2 format clean

deps:
	@bash scripts/install-deps.sh

demo: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $$(nproc)
	@bash scripts/demo.sh

test: deps
	@bash scripts/run-tests.sh

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $$(nproc)
	@bash scripts/bench.sh

lv2: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $$(nproc)
	@cmake --install build/release --component lv2-user

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
