# The two commands of the README, and a few more.
#   make demo   the main job on the bundled example
#   make test   the whole test suite (Linux, sanitizers, 32-bit Windows under wine)
#   make bench  the benchmarks
#   make lv2    the LV2 plug-in, installed into ~/.lv2
#   make artwork  the contact sheet of the skin's bitmaps, build/artwork-sheet.png

.PHONY: deps demo test bench lv2 artwork format clean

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

artwork: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j 6 --target artwork_sheet
	@build/dev/artwork_sheet build/artwork-sheet.png
	@echo build/artwork-sheet.png

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format-14 -i

clean:
	rm -rf build
