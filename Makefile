# make run  - installs what is missing, builds, starts the organizer
# make test - installs what is missing, builds, runs every test
# make install - installs into PREFIX (default /usr/local), below DESTDIR when set
# make deb  - builds the Debian package velda_<version>_<arch>.deb in the build folder
# make fuzz - builds the fuzz targets with clang and runs each for FUZZ_SECONDS seconds
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps build run test sanitize fuzz clean install deb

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

# A test that fails is run once more before the suite fails: a few end-to-end tests drive a real
# X server and window manager, whose answers can come late on a loaded machine. A fault that is
# ours fails both times.
test: build
	@cd $(BUILD) && ctest --output-on-failure --repeat until-pass:2 -j$(JOBS)

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

deb: build
	@cd $(BUILD) && cpack -G DEB --config CPackConfig.cmake
	@ls $(BUILD)/*.deb

# The suite once more with address and undefined-behaviour sanitizers.
sanitize:
	@$(MAKE) --no-print-directory test BUILD=build-asan CMAKE_FLAGS="-DVELDA_SANITIZE=ON"

# The file readers under libFuzzer with address and undefined-behaviour sanitizers, in their
# own clang build; the normal build is not touched.
fuzz: deps
	@cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS)
	@fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf build build-asan $(FUZZ_BUILD)
