#!/bin/sh
# Measures the rule that tells UTF-8 page files from code page 932 ones on Japanese text that
# Debian installs: every file under the given folders (default: the Japanese manual pages), read
# only, converted to code page 932 with ICU's uconv into a temporary folder (characters code page
# 932 lacks are left out), then read by the test tst_utf8rule. Run after `make check`.
set -eu
test_binary=${TEST_BINARY:-build/tests/storage/tst_utf8rule}
[ $# -gt 0 ] || set -- /usr/share/man/ja
samples=$(mktemp -d)
trap 'rm -rf "$samples"' EXIT
for folder in "$@"; do
    find "$folder" -type f | while read -r file; do
        case $file in
            *.gz) gzip -dc "$file" ;;
            *) cat "$file" ;;
        esac | uconv -f utf-8 -t windows-31j --callback skip >"$(mktemp "$samples/XXXXXX")" || true
    done
done
VANTRELIX_CP932_SAMPLES=$samples "$test_binary" samples
