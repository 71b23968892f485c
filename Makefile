# Thin front door: the real work lives in CMake and scripts/.
.PHONY: run test bench demo deps build release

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

bench: release
	scripts/run-bench build/release
