# Thin front door: the real work lives in CMake and scripts/.
.PHONY: run test bench demo deps build release fuzz

JOBS ?= $(shell nproc)

deps:
	scripts/install-deps

build: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

test: build
	ctest --preset debug -j $(JOBS)

demo: release
	scripts/make-demo-content build/release

run: demo
	scripts/run-demo build/release

# Each fuzz target for FUZZ_SECONDS seconds (60 by default): make fuzz FUZZ_SECONDS=600
FUZZ_SECONDS ?= 60
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzz

bench: release
	scripts/run-bench build/release
