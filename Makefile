# make run  - installs what is missing, builds, starts the organizer
# make test - installs what is missing, builds, runs every test
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run test sanitize clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

# The program runs in its own folder (a portable folder or the per-user data folder), so its
# files land beside its settings and survive a rebuild.
run: build
	@dir=$$($(BUILD)/velda --print-program-folder) && cd "$$dir" && exec "$(CURDIR)/$(BUILD)/velda"

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The suite once more with address and undefined-behaviour sanitizers.
sanitize:
	@$(MAKE) --no-print-directory test BUILD=build-asan CMAKE_FLAGS="-DVELDA_SANITIZE=ON"

clean:
	rm -rf build build-asan
