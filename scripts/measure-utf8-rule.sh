#!/bin/sh
# Measures the rule that tells UTF-8 page files from code page 932 ones, and prints its table
# (docs/page-files.md): the sources' fixtures, the level-2 kanji, names and places, generated
# prose, and what Debian installs, read only: the Japanese manual pages (default) and
# /usr/share/doc, decompressed. Code page 932 samples are the UTF-8 files converted with ICU's
# uconv (characters code page 932 lacks left out); UTF-8 samples are the files as they are.
# Run after `make check`; folders to sample may be given instead of the defaults.
set -eu
test_binary=${TEST_BINARY:-build/tests/storage/tst_utf8rule}
[ $# -gt 0 ] || set -- /usr/share/man/ja /usr/share/doc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/cp932" "$work/utf8"
for folder in "$@"; do
    find "$folder" -type f | while read -r file; do
        name=$(mktemp -u XXXXXXXX)
        case $file in
            *.gz) gzip -dc "$file" 2>/dev/null ;;
            *) cat "$file" ;;
        esac >"$work/utf8/$name" || true
        # Only UTF-8 is kept; the test leaves out what holds no kana or kanji.
        if uconv -f utf-8 -t utf-8 --callback stop <"$work/utf8/$name" >/dev/null 2>&1; then
            uconv -f utf-8 -t windows-31j --callback skip <"$work/utf8/$name" >"$work/cp932/$name" ||
                rm -f "$work/cp932/$name"
        else
            rm -f "$work/utf8/$name"
        fi
    done
done
echo "| Text | Tested | Bytes | Read as UTF-8 |"
echo "|---|---:|---:|---:|"
VANTRELIX_CP932_SAMPLES=$work/cp932 VANTRELIX_UTF8_SAMPLES=$work/utf8 "$test_binary" 2>&1 |
    sed -n 's/^QINFO  : [^ ]* | /| /p; /^FAIL/p; /^Totals/p'
