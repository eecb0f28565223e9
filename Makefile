# The two commands of the README: `make run` and `make test`.
.PHONY: run test build bench fuzz package format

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
	$(CTEST) --preset release
	$(CMAKE) --preset asan
	$(CMAKE) --build --preset asan --target storage_tests
	$(CTEST) --preset asan-storage

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

package:
	scripts/install-deps.sh package
	$(CMAKE) --preset release
	$(CMAKE) --build --preset release
	cd build && cpack -G DEB
	lintian --tag-display-limit 0 --fail-on error build/vantrelix_*.deb
