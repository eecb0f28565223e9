# The README's commands: `make run`; `make check`, the Linux build and its tests (the quick loop);
# `make test`, the whole run: that, the sanitized tests, the fuzz smoke run, each benchmark run
# once and the Windows build with its tests under Wine.
.PHONY: run check test build bench fuzz package format windows windows-build debian13-build

CMAKE ?= cmake
CTEST ?= ctest
# The test runs print why a test did not run (scripts/ctest.sh).
export CTEST
# Parallel jobs of the builds, the Linux tests and the Qt and ICU cross-build: `make test JOBS=8`.
JOBS ?= $(shell nproc)
export VANTRELIX_JOBS ?= $(JOBS)
# Where the environment names no locale (a fresh root, a CI runner), the tools and tests run under
# C.UTF-8: Qt then says nothing of a C locale, and file names may hold Japanese.
ifeq ($(strip $(LC_ALL)$(LC_CTYPE)$(LANG)),)
export LANG := C.UTF-8
endif

run:
	scripts/install-deps.sh build
	$(CMAKE) --preset release
	$(CMAKE) --build --preset release -j $(JOBS) --target vantrelix
	./build/vantrelix

build:
	scripts/install-deps.sh build
	$(CMAKE) --preset release
	$(CMAKE) --build --preset release -j $(JOBS)

check:
	scripts/install-deps.sh test
	$(CMAKE) --preset release
	$(CMAKE) --build --preset release -j $(JOBS)
	scripts/ctest.sh build --preset release -j $(JOBS) -LE debian13

# The package in a Debian 13 root, which its test makes once into the cache.
test: check
	scripts/ctest.sh build --preset release -L debian13
	$(CMAKE) --preset asan
	$(CMAKE) --build --preset asan -j $(JOBS) --target sanitized_tests
	scripts/ctest.sh build-asan --preset asan -j $(JOBS)
	@if command -v clang++ >/dev/null 2>&1; then \
		$(CMAKE) --preset fuzz && \
		$(CMAKE) --build --preset fuzz -j $(JOBS) --target page_reader_fuzzer page_roundtrip_fuzzer && \
		$(CTEST) --preset fuzz; \
	else echo "clang++ not found: fuzz smoke run skipped"; fi
# Each benchmark run once, briefly, so that a change in src/ cannot break them unseen; `make
# bench` runs them for their figures.
	scripts/install-deps.sh bench
	$(CMAKE) --preset bench
	$(CMAKE) --build --preset bench -j $(JOBS)
	$(CMAKE) --build --preset bench --target run_benchmarks_once
	$(MAKE) windows
	scripts/ctest.sh build-windows --preset windows

# Figures against their floors; prints the ratio table.
bench:
	scripts/install-deps.sh bench
	$(CMAKE) --preset bench
	$(CMAKE) --build --preset bench -j $(JOBS) --target run_benchmarks

# A million inputs for the page reader and for the store's round trip (clang, ASan, UBSan); the
# seeds are in fuzz/corpus.
fuzz:
	scripts/install-deps.sh test
	$(CMAKE) --preset fuzz
	$(CMAKE) --build --preset fuzz -j $(JOBS) --target run_fuzzers

# The 64-bit Windows build in build-windows/: Qt 6.8 and ICU cross-built once from Debian 13's
# sources into ~/.cache/vantrelix (scripts/windows-deps.sh), then the program, its tests, the
# installer and the zip, all in a Debian 13 root (scripts/windows-run.sh; as root), whatever
# Debian this is; the tests run here, under this machine's Wine.
# Signed with SIGN_CERT and SIGN_KEY given (SIGN_PASS_FILE for a key with a passphrase,
# SIGN_TIMESTAMP_URL for a time stamp); without them it says that it did not sign.
windows: windows-build
	scripts/windows-run.sh $(windows_binds) $(CMAKE) --build --preset windows -j $(JOBS) \
		--target windows_package

windows_sign = $(foreach v,CERT KEY PASS_FILE,-DVANTRELIX_SIGN_$(v)="$(if $(SIGN_$(v)),$(abspath $(SIGN_$(v))))") \
	-DVANTRELIX_SIGN_TIMESTAMP_URL="$(SIGN_TIMESTAMP_URL)"
windows_binds = $(foreach v,CERT KEY PASS_FILE,$(if $(SIGN_$(v)),--bind $(dir $(abspath $(SIGN_$(v))))))

# Python by the path that both sides have: the tests run here, not in the root.
windows-build:
	scripts/install-deps.sh windows
	deps=$$(scripts/windows-deps.sh) && scripts/windows-run.sh $(windows_binds) \
		$(CMAKE) --preset windows -DVANTRELIX_WINDOWS_DEPS="$$deps" \
		-DPython3_EXECUTABLE=/usr/bin/python3 $(windows_sign)
	scripts/windows-run.sh $(windows_binds) $(CMAKE) --build --preset windows -j $(JOBS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

package:
	scripts/install-deps.sh package
	$(CMAKE) --preset release
	$(CMAKE) --build --preset release -j $(JOBS)
	cd build && cpack -G DEB
	lintian --tag-display-limit 0 --fail-on error build/vantrelix_*.deb

# All of `make test` from a fresh clone in a fresh Debian 13 root, under CI=true (as root, with
# the network; scripts/debian13-build.sh). Not part of `make test`, which must fit CI's time: a
# release must pass it too.
.PHONY: debian13-build
debian13-build:
	scripts/debian13-build.sh
