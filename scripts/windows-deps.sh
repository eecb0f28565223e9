#!/bin/bash
# Cross-builds, from Debian's own source packages, the Qt and ICU that the Windows build links,
# once, into a cache folder outside the source tree. Prints that folder on standard output (all
# else goes to standard error) for `cmake --preset windows -DVANTRELIX_WINDOWS_DEPS=<folder>`.
#
# The folder's name is a hash of the source package versions, the cross compiler's version,
# this script (which holds the configure options), the toolchain file and the ICU data list, so
# a change to any of them builds afresh and a re-run with nothing changed takes seconds.
#
#   VANTRELIX_CACHE_DIR  cache root (default ${XDG_CACHE_HOME:-~/.cache}/vantrelix)
#   VANTRELIX_JOBS       parallel jobs for the builds (default: all processors)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
icu_data_list=$here/windows-icu-data.txt
toolchain=$here/../cmake/mingw-w64-x86_64.cmake
cache_root=${VANTRELIX_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vantrelix}
jobs=${VANTRELIX_JOBS:-$(nproc)}
target=x86_64-w64-mingw32

log() { echo "windows-deps: $*" >&2; }

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"; }

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# The cross toolchain and what the two builds run on the build machine. The host Qt's tools
# (moc, rcc, uic) and ICU's data tools (icupkg, pkgdata, genccode) serve the cross builds, so
# their versions must equal those of the sources fetched below.
packages="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev dpkg-dev cmake ninja-build make g++ perl python3 xz-utils
  qt6-base-dev qt6-base-dev-tools icu-devtools"
missing=""
for p in $packages; do installed "$p" || missing="$missing $p"; done
if [ -n "$missing" ]; then
    log "installing:$missing"
    apt_get update -qq >&2
    # shellcheck disable=SC2086
    apt_get install -y -qq --no-install-recommends $missing >&2
fi

# apt-get source needs deb-src entries: the same archives, suites and keyring as the machine's
# binary entries (deb822 stanzas in *.sources, one-line entries in sources.list).
have_deb_src() {
    grep -qsE '^[[:space:]]*deb-src[[:space:]]|^Types:.*deb-src' \
        /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources
}
if ! have_deb_src; then
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
             { out = ""; deb = 0
               for (i = 1; i <= NF; i++) {
                   if ($i ~ /^#/) continue
                   if ($i ~ /^Types:/) { deb = $i ~ /[ \t]deb([ \t]|$)/; $i = "Types: deb-src" }
                   out = out $i "\n"
               }
               if (deb) printf "%s\n", out }' "$f"
    done | $sudo tee /etc/apt/sources.list.d/vantrelix-deb-src.sources >/dev/null
    if [ -f /etc/apt/sources.list ]; then
        sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list |
            $sudo tee /etc/apt/sources.list.d/vantrelix-deb-src.list >/dev/null
    fi
    log "added deb-src entries in /etc/apt/sources.list.d/vantrelix-deb-src.*"
    apt_get update -qq >&2
fi

# The sources of exactly the host versions.
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
icu_version=$(dpkg-query -W -f='${Version}' icu-devtools)
gcc_version=$($target-g++-posix -dumpfullversion)
key=$({
    echo "qt6-base $qt_version" "icu $icu_version" "gcc $gcc_version"
    cat "$0" "$toolchain" "$icu_data_list"
} | sha256sum | cut -c1-16)
prefix=$cache_root/windows-$key

mkdir -p "$cache_root"
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/complete" ]; then
    log "cached: $prefix"
    echo "$prefix"
    exit 0
fi

work=$cache_root/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work/src"
start=$(date +%s)
log "building qt6-base $qt_version and icu $icu_version for Windows in $work"

# apt checks every file against the signed Release and Sources indexes; dpkg-source unpacks
# and applies Debian's patches.
(cd "$work/src" && apt-get source -qq "qt6-base=$qt_version" "icu=$icu_version" >&2)
qt_src=$(echo "$work"/src/qt6-base-*/)
icu_src=$(echo "$work"/src/icu-*/source)
log "sources fetched in $(($(date +%s) - start)) s"
icu_start=$(date +%s)

# ---- ICU: the common library and a data library of the items in windows-icu-data.txt.
# Debian's icu-devtools stand in for the host build that an ICU cross-build asks for.
host_icu=$work/icu-host
mkdir -p "$host_icu/config" "$host_icu/bin"
for tool in icupkg pkgdata genccode gencmn; do
    ln -s "$(PATH=$PATH:/usr/sbin command -v "$tool")" "$host_icu/bin/$tool"
done
cat >"$host_icu/config/icucross.mk" <<EOF
CROSS_ICU_VERSION=${icu_version%%-*}
TOOLEXEEXT=
TOOLBINDIR=\$(cross_buildroot)/bin
TOOLLIBDIR=/usr/lib/$(gcc -dumpmachine)
INVOKE=
PKGDATA_INVOKE=
EOF
: >"$host_icu/config/icucross.inc"

dat=$(echo "$icu_src"/data/in/icudt*l.dat)
mkdir -p "$work/icu-items"
"$host_icu/bin/icupkg" -x "$icu_data_list" -d "$work/icu-items" "$dat"
rm "$dat"
"$host_icu/bin/icupkg" -a "$icu_data_list" -s "$work/icu-items" new "$dat"

mkdir -p "$work/icu-build"
(
    cd "$work/icu-build"
    CC=$target-gcc-posix CXX=$target-g++-posix CFLAGS=-O2 CXXFLAGS=-O2 \
        "$icu_src/configure" --host=$target --with-cross-build="$host_icu" \
        --prefix="$prefix/icu" --enable-shared --disable-static --disable-extras \
        --disable-icuio --disable-layoutex --disable-tools --disable-tests --disable-samples \
        --with-data-packaging=library >&2
    mkdir -p lib bin  # made by the top-level make, which would build i18n too
    for dir in stubdata common data; do make -s -j"$jobs" -C $dir >&2; done
    for dir in common data; do make -s -C $dir install >&2; done
)
icu_seconds=$(($(date +%s) - icu_start))
log "icu built in $icu_seconds s"
qt_start=$(date +%s)

# ---- Qt: Core, Gui, Widgets and Test with the windows, offscreen and minimal platforms and the
# native (WindowsVista) style.
# The project's toolchain file, copied into the cache: Qt's own qt.toolchain.cmake loads it.
mkdir -p "$prefix"
cp "$toolchain" "$prefix/mingw-w64-x86_64.cmake"

qt_options=(
    -xplatform win32-g++ -qt-host-path /usr -prefix "$prefix/qt"
    -release -optimize-size -shared -nomake examples -nomake tests
    # Bundled third-party code: nothing of the build machine's is linked into Windows code.
    -qt-zlib -qt-libpng -qt-freetype -qt-harfbuzz -qt-doubleconversion -no-zstd
    -no-icu -no-opengl -no-dbus -no-vulkan -no-gif -no-libjpeg -no-ico -no-libmd4c
    # Debian's repacked source lacks the wintab headers; direct2d also needs directwrite3.
    -no-feature-tabletevent -no-feature-direct2d -no-feature-directwrite3
    # Modules the program does not link.
    -no-feature-network -no-feature-sql -no-feature-printsupport -no-feature-xml
    -no-feature-concurrent -no-feature-androiddeployqt
    # Core.
    -no-feature-mimetype -no-feature-sharedmemory -no-feature-systemsemaphore
    -no-feature-filesystemwatcher -no-feature-gestures -no-feature-jalalicalendar
    -no-feature-islamiccivilcalendar -no-feature-hijricalendar -no-feature-sortfilterproxymodel
    -no-feature-identityproxymodel -no-feature-transposeproxymodel
    -no-feature-concatenatetablesproxymodel -no-feature-stringlistmodel -no-feature-itemmodeltester
    # Gui.
    -no-feature-pdf -no-feature-picture -no-feature-movie -no-feature-imageformat_ppm
    -no-feature-imageformat_xbm -no-feature-textodfwriter -no-feature-textmarkdownreader
    -no-feature-textmarkdownwriter -no-feature-systemtrayicon -no-feature-filesystemmodel
    -no-feature-undocommand -no-feature-undostack -no-feature-undogroup
    # Widgets: the program shows line boxes, a memo, push and radio buttons in a button group
    # and message boxes. Qt 6.4 does not compile without the item view base classes, the main
    # window, tool bar and menu bar (its compatibility code includes them unguarded), or a
    # slider (the scroll bar's condition). The native look, the WindowsVista style plugin, does
    # not compile without list, tree and table views, combo boxes (and the standard item model
    # they need), spin boxes, input dialogs, tab bars and tab widgets (and the stacked widget
    # both of these need): these stay.
    -no-feature-style-stylesheet -no-feature-columnview
    -no-feature-fontcombobox -no-feature-completer -no-feature-fscompleter
    -no-feature-datawidgetmapper -no-feature-undoview -no-feature-calendarwidget
    -no-feature-datetimeedit -no-feature-dial -no-feature-lcdnumber
    -no-feature-progressbar -no-feature-progressdialog
    -no-feature-errormessage -no-feature-colordialog -no-feature-filedialog
    -no-feature-fontdialog -no-feature-wizard -no-feature-mdiarea -no-feature-dockwidget
    -no-feature-toolbox -no-feature-statusbar -no-feature-statustip -no-feature-splashscreen
    -no-feature-splitter
    -no-feature-textbrowser -no-feature-commandlinkbutton -no-feature-keysequenceedit
    -no-feature-sizegrip -no-feature-rubberband -no-feature-graphicsview
    -no-feature-graphicseffect -no-feature-scroller -no-feature-syntaxhighlighter
    -no-feature-whatsthis -no-feature-formlayout
    --
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64.cmake" -DVANTRELIX_BUILDING_WINDOWS_DEPS=ON
)
mkdir -p "$work/qt-build"
(
    cd "$work/qt-build"
    "$qt_src/configure" "${qt_options[@]}" >&2
    # What the program and its tests use must have survived the cuts and their conditions.
    for feature in lineedit textedit pushbutton radiobutton buttongroup messagebox clipboard \
        accessibility draganddrop contextmenu shortcut validator style_windows \
        style_windowsvista listview treeview tableview combobox standarditemmodel spinbox \
        inputdialog tabbar tabwidget stackedwidget freetype harfbuzz png imageformat_xpm \
        translation temporaryfile sessionmanager; do
        grep -q "^FEATURE_$feature:BOOL=ON$" CMakeCache.txt ||
            { log "Qt configured without $feature"; exit 1; }
    done
    cmake --build . --parallel "$jobs" >&2
    cmake --install . >&2
)

qt_seconds=$(($(date +%s) - qt_start))
log "qt built in $qt_seconds s"

# What ships with the program must carry these: Qt's licences (its bundled code included) and
# ICU's, and Debian's summaries of both.
mkdir -p "$prefix/licenses/qt" "$prefix/licenses/icu"
cp "$qt_src"/LICENSES/* "$prefix/licenses/qt/"
cp "$qt_src/debian/copyright" "$prefix/licenses/qt/debian-copyright"
cp "$icu_src/../LICENSE" "$prefix/licenses/icu/LICENSE"
cp "$icu_src/../debian/copyright" "$prefix/licenses/icu/debian-copyright"

{
    echo "qt6-base $qt_version, icu $icu_version, $target-g++ $gcc_version"
    echo "built with $jobs jobs on $(nproc) processors: icu $icu_seconds s, qt $qt_seconds s"
} >"$prefix/versions"
touch "$prefix/complete"
rm -rf "$work"
log "built in $(($(date +%s) - start)) s: $prefix"
echo "$prefix"
