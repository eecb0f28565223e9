# The two commands of the README: `make run` and `make test`.
.PHONY: run test build bench fuzz package format windows windows-build

CMAKE ?= cmake
CTEST ?= ctest

run:
	scripts/install-deps.sh build
	$(CMAKE) --preset release
	$(CMAKE) --build --preset release --target vantrelix
	./build/vantrelix

build:
	scripts/install-deps.sh build
	$(CMAKE) --preset release
	$(CMAKE) --build --preset release

test:
	scripts/install-deps.sh test
	$(CMAKE) --preset release
	$(CMAKE) --build --preset release
	scripts/debian13-root.sh >/dev/null || [ $$? -eq 77 ]  # made once; the debian13_package test
	$(CTEST) --preset release
	$(CMAKE) --preset asan
	$(CMAKE) --build --preset asan --target storage_tests
	$(CTEST) --preset asan-storage
	@if command -v clang++ >/dev/null 2>&1; then \
		$(CMAKE) --preset fuzz && \
		$(CMAKE) --build --preset fuzz --target page_reader_fuzzer && \
		$(CTEST) --preset fuzz; \
	else echo "clang++ not found: fuzz smoke run skipped"; fi
	$(MAKE) windows
	$(CTEST) --preset windows

# Figures against their floors; prints the ratio table.
bench:
	scripts/install-deps.sh bench
	$(CMAKE) --preset bench
	$(CMAKE) --build --preset bench --target run_benchmarks

# A million inputs for the page reader (clang, ASan, UBSan); the seeds are in fuzz/corpus.
fuzz:
	scripts/install-deps.sh test
	$(CMAKE) --preset fuzz
	$(CMAKE) --build --preset fuzz --target run_fuzzers

# The 64-bit Windows build in build-windows/: Qt and ICU cross-built once from Debian's sources
# into ~/.cache/vantrelix (scripts/windows-deps.sh), then the program, its tests, the installer
# and the zip.
windows: windows-build
	$(CMAKE) --build --preset windows --target windows_package

windows-build:
	scripts/install-deps.sh windows
	deps=$$(scripts/windows-deps.sh) && $(CMAKE) --preset windows -DVANTRELIX_WINDOWS_DEPS="$$deps"
	$(CMAKE) --build --preset windows

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

package:
	scripts/install-deps.sh package
	$(CMAKE) --preset release
	$(CMAKE) --build --preset release
	cd build && cpack -G DEB
	lintian --tag-display-limit 0 --fail-on error build/vantrelix_*.deb

# The README's commands on Debian 13: what they install, the Linux build and its tests under
# Qt 6.8, in a copy of the Debian 13 root (as root, with the network; scripts/debian13-build.sh).
.PHONY: debian13-build
debian13-build:
	scripts/debian13-build.sh
