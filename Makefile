# Thin front door: the real work lives in CMake and scripts/.
.PHONY: run test bench demo deps deps-test deps-bench build release app package install fuzz web-deps \
  web web-app run-web test-web

JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# Extra settings for the debug configure step (CI: CMAKE_FLAGS=-DBRISKLET_WERROR=ON).
CMAKE_FLAGS ?=

deps:
	scripts/install-deps

deps-test: deps
	scripts/install-deps --test

deps-bench: deps
	scripts/install-deps --bench

# The browser build's libraries, built for wasm from Debian's source packages into a cache
# outside the tree; the web preset finds them through BRISKLET_WEB_PREFIX (the script says
# where they are).
BRISKLET_WEB_PREFIX ?= $(shell scripts/build-web-deps --print-prefix)
export BRISKLET_WEB_PREFIX
web-deps: deps
	scripts/install-deps --web
	scripts/build-web-deps -j $(JOBS)

# The browser app in build/web (docs/web-build.md): the web preset's build, then the demo
# course's assets and the fonts beside it, compressed as servers send them.
web-app: web-deps
	cmake --preset web $(CMAKE_FLAGS)
	cmake --build --preset web -j $(JOBS)

web: web-app demo
	scripts/package-web build/web demo/assets

# The browser roads (tests/web): the browser app over the debug build's demo server and demo
# content, in headless Chromium.
test-web: web-app build
	scripts/make-demo-content build/debug
	scripts/package-web build/web demo/assets
	node tests/web/roads.js build/debug demo build/web build/web-roads

# The browser app served by the demo server beside the platform's API, its address printed.
run-web: web
	scripts/run-demo --web build/release

build: deps
	cmake --preset debug $(CMAKE_FLAGS)
	cmake --build --preset debug -j $(JOBS)

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# Only what is installed and what run needs: the app, the demo content's tools, the demo server.
app: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target brisklet-ar

test: deps-test build
	ctest --preset debug -j $(JOBS)

demo: app
	scripts/make-demo-content build/release

run: demo
	scripts/run-demo build/release

# Each fuzz target for FUZZ_SECONDS seconds (60 by default), FUZZ_PARALLEL at a time (1):
# make fuzz FUZZ_SECONDS=600 FUZZ_PARALLEL=2
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= 1
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_PARALLEL=$(FUZZ_PARALLEL) scripts/run-fuzz

bench: deps-bench release
	scripts/run-bench build/release

# The Debian package of the release build, with the demo content as its packaged assets.
package: demo
	cd build/release && cpack -G DEB

install: demo
	cmake --install build/release --prefix $(PREFIX)
