#!/bin/bash
# Cross-builds, from Debian 13's (trixie's) own source packages, the Qt and ICU that the Windows
# build links, once, into a cache folder outside the source tree. Prints that folder on standard
# output (all else goes to standard error) for `cmake --preset windows -DVANTRELIX_WINDOWS_DEPS=<folder>`.
#
# The build runs in the Debian 13 root of scripts/windows-root.sh, whose Qt host tools (moc, rcc,
# uic) and ICU data tools have the sources' versions, so it is Qt 6.8 and ICU 76 on a Debian 12
# machine too. The folder's name is a hash of those versions, the cross compiler's version, this
# script (which holds the configure options), the toolchain file and the ICU data list, so a
# change to any of them builds afresh and a re-run with nothing changed takes seconds.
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

if [ "${1:-}" != --inside ]; then
    root=$("$here/windows-root.sh")
    mkdir -p "$cache_root"
    in_root() { "$here/debian13-enter.sh" --bind "$cache_root" --bind "$here/.." "$root" "$@"; }
    # The source versions of the root's host tools: the sources fetched are exactly those.
    versions=$(in_root /bin/sh -c "for p in qt6-base-dev-tools icu-devtools; do
        dpkg-query -W -f='\${source:Version} ' \$p; done && $target-g++-posix -dumpfullversion")
    read -r qt_version icu_version gcc_version <<<"$versions"
    key=$({
        echo "qt6-base $qt_version" "icu $icu_version" "gcc $gcc_version"
        cat "$0" "$toolchain" "$icu_data_list"
    } | sha256sum | cut -c1-16)
    prefix=$cache_root/windows-$key
    exec 9>"$prefix.lock"
    flock 9
    if [ ! -f "$prefix/complete" ]; then
        in_root env VANTRELIX_JOBS="$jobs" VANTRELIX_CACHE_DIR="$cache_root" \
            "$here/windows-deps.sh" --inside "$prefix" \
            "$qt_version" "$icu_version" "$gcc_version" "$key" >&2
    fi
    [ -f "$prefix/complete" ] || { log "no Qt and ICU in $prefix"; exit 1; }
    log "Qt and ICU for Windows: $prefix ($(head -1 "$prefix/versions"))"
    echo "$prefix"
    exit 0
fi

# ---- In the Debian 13 root, with the cache folder and the source tree at their own paths.
prefix=$2 qt_version=$3 icu_version=$4 gcc_version=$5 key=$6
work=$cache_root/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work/src"
start=$(date +%s)
log "building qt6-base $qt_version and icu $icu_version for Windows in $work"

# The sources through an apt configuration of this script's own (the root's archives as deb-src,
# the lists under the cache): neither this machine's nor the root's apt setup changes. apt checks
# every file against the signed Release and Sources indexes; dpkg-source unpacks and applies
# Debian's patches.
apt_dir=$cache_root/apt-trixie-src
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list"
apt_options=(-o Dir::Etc::sourcelist="$apt_dir/sources.list"
    -o Dir::Etc::sourceparts="$apt_dir/sources.list.d" -o Dir::State::Lists="$apt_dir/lists"
    -o Dir::Cache="$apt_dir/cache" -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" update -qq
(cd "$work/src" && apt-get "${apt_options[@]}" source -qq "qt6-base=$qt_version" "icu=$icu_version")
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
# native (modern Windows) style.
# The project's toolchain file, copied into the cache: Qt's own qt.toolchain.cmake loads it.
mkdir -p "$prefix"
cp "$toolchain" "$prefix/mingw-w64-x86_64.cmake"

qt_options=(
    -xplatform win32-g++ -qt-host-path /usr -prefix "$prefix/qt"
    -release -optimize-size -shared -nomake examples -nomake tests
    # Bundled third-party code: nothing of the build machine's is linked into Windows code.
    -qt-zlib -qt-libpng -qt-freetype -qt-harfbuzz -qt-doubleconversion -no-zstd
    -no-icu -no-opengl -no-dbus -no-vulkan -no-gif -no-libjpeg -no-ico -no-libmd4c
    # Debian's repacked source lacks the wintab headers. Qt's GDI font database, as before
    # (DirectWrite 3's would be the default); its font loader needs direct2d, not 1.1's API.
    -no-feature-tabletevent -no-feature-directwrite3 -no-feature-direct2d1_1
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
    # and message boxes. The native look, the modern Windows style plugin (Windows 11 and
    # Vista), does not compile without list, tree and table views, combo boxes (and the
    # standard item model they need), spin boxes, input dialogs, tab bars and tab widgets (and
    # the stacked widget both of these need), progress bars, MDI areas, command link buttons,
    # the graphics view and effects, or style sheets: these stay.
    -no-feature-columnview
    -no-feature-fontcombobox -no-feature-completer -no-feature-fscompleter
    -no-feature-datawidgetmapper -no-feature-undoview -no-feature-calendarwidget
    -no-feature-datetimeedit -no-feature-dial -no-feature-lcdnumber -no-feature-progressdialog
    -no-feature-errormessage -no-feature-colordialog -no-feature-filedialog
    -no-feature-fontdialog -no-feature-wizard -no-feature-dockwidget
    -no-feature-toolbox -no-feature-statusbar -no-feature-statustip -no-feature-splashscreen
    -no-feature-splitter -no-feature-textbrowser -no-feature-keysequenceedit
    -no-feature-sizegrip -no-feature-rubberband -no-feature-scroller -no-feature-syntaxhighlighter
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
        style_windowsvista style_windows11 listview treeview tableview combobox standarditemmodel spinbox \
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

# The mingw runtime that Qt and the program link, beside them, for the program's build and for
# its tests under Wine on this machine, which has its own (or no) mingw-w64.
mkdir -p "$prefix/runtime/bin" "$prefix/licenses/mingw-w64"
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    path=$($target-g++-posix -print-file-name=$dll)
    [ -f "$path" ] || { log "$target-g++-posix has no $dll"; exit 1; }
    cp "$(realpath "$path")" "$prefix/runtime/bin/$dll"
done
cp /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright "$prefix/licenses/mingw-w64/gcc-runtime"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$prefix/licenses/mingw-w64/winpthreads"

{
    echo "qt6-base $qt_version, icu $icu_version, $target-g++ $gcc_version"
    echo "built with $jobs jobs on $(nproc) processors: icu $icu_seconds s, qt $qt_seconds s"
} >"$prefix/versions"
touch "$prefix/complete"
rm -rf "$work"
log "built in $(($(date +%s) - start)) s: $prefix"
echo "$prefix"
