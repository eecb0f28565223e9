cmake_minimum_required(VERSION 3.25)
# Builds the Debian package of the build, unpacks it and checks what it installs, what it
# depends on, and that lintian finds no errors in it.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${output}")
endif()
file(GLOB debs ${WORK}/vantrelix_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${WORK}, found: ${debs}")
endif()

execute_process(COMMAND dpkg-deb -x ${debs} ${WORK}/root RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x failed")
endif()
foreach(f bin/vantrelix
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/icons/hicolor/32x32/apps/${APP_ID}.png
    share/icons/hicolor/64x64/apps/${APP_ID}.png
    share/icons/hicolor/128x128/apps/${APP_ID}.png
    share/icons/hicolor/256x256/apps/${APP_ID}.png
    share/doc/vantrelix/copyright
    share/man/man1/vantrelix.1.gz
    share/man/ja/man1/vantrelix.1.gz)
  if(NOT EXISTS ${WORK}/root/usr/${f})
    message(FATAL_ERROR "the package lacks /usr/${f}")
  endif()
endforeach()

# Both manual pages format without a warning of groff, as lintian formats them; the Japanese one
# in Japanese, its lines broken between Japanese characters rather than overfull.
foreach(page man1 ja/man1)
  execute_process(COMMAND env LC_ALL=C.UTF-8 MANROFFSEQ= MANWIDTH=80
      man --warnings -E UTF-8 -l -Tutf8 -Z ${WORK}/root/usr/share/man/${page}/vantrelix.1.gz
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE warnings)
  if(NOT result EQUAL 0 OR warnings)
    message(FATAL_ERROR "the manual page ${page}/vantrelix.1 does not format cleanly:\n${warnings}")
  endif()
endforeach()
execute_process(COMMAND env LC_ALL=C.UTF-8 MANWIDTH=80
    man -l ${WORK}/root/usr/share/man/ja/man1/vantrelix.1.gz OUTPUT_VARIABLE japanese)
if(NOT japanese MATCHES "\n名前\n +vantrelix - 15 個のボックスが 5 ページ分ある定型文パッド\n")
  message(FATAL_ERROR "the Japanese manual page reads:\n${japanese}")
endif()
execute_process(COMMAND env LC_ALL=C.UTF-8 MANWIDTH=80
    man -l ${WORK}/root/usr/share/man/man1/vantrelix.1.gz OUTPUT_VARIABLE english)
# Both pages tell of every option and of what a user meets without asking: the line limit, UTF-8
# pages, the drafts of a session's end, Ctrl+Z after a double-click, Windows' menu item.
# Japanese lines break between any two characters: joined again to be searched.
string(REGEX REPLACE "\n *" "" japanese_joined "${japanese}")
foreach(page english japanese_joined)
  foreach(want "--user-folder" "--on-top" "--help" "--version" "1,000" "UTF-8" "Ctrl\\+Z"
      "Alt\\+Space" "常に手前に表示" "drafts/")
    if(NOT ${page} MATCHES "${want}")
      message(FATAL_ERROR "the ${page} manual page does not tell of ${want}:\n${${page}}")
    endif()
  endforeach()
endforeach()

# Built on Debian 12, one package for Debian 12 and 13: Qt 6.4 or later (Debian 13's Qt
# libraries provide these names), no release's libicuNN (ICU is linked in). Built on Debian 13,
# the package asks for its Qt (libqt6core6t64 >= 6.8).
execute_process(COMMAND dpkg-deb -f ${debs} Depends Recommends OUTPUT_VARIABLE fields)
foreach(want "libqt6widgets6 \\(>= 6" "libqt6gui6 \\(>= 6"
    "libqt6core6(t64)? \\(>= 6\\.([4-9]|[1-9][0-9])" "libfontconfig1 "
    "fonts-ipafont-gothic \\| fonts-noto-cjk \\| fonts-vlgothic \\| fonts-takao-gothic \\| fonts-japanese-gothic"
    "Recommends: qt6-translations-l10n")
  if(NOT fields MATCHES "${want}")
    message(FATAL_ERROR "the package's control lacks ${want}:\n${fields}")
  endif()
endforeach()
if(fields MATCHES "libicu")
  message(FATAL_ERROR "the package depends on a release's ICU:\n${fields}")
endif()

# Qt's own ICU is loaded beside the linked-in one (on Debian 12 of the same version): neither
# ICU's functions nor its cut data may be in the program's dynamic symbols, or Qt's calls would
# bind to them.
execute_process(COMMAND readelf --dyn-syms --wide ${WORK}/root/usr/bin/vantrelix
  RESULT_VARIABLE result OUTPUT_VARIABLE symbols ERROR_VARIABLE symbols)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf failed: ${symbols}")
endif()
string(REGEX MATCHALL "[^ \n]*(icudt[0-9]+_dat|u[a-z]*_[a-zA-Z]+_[0-9][0-9])[^ \n]*" icu "${symbols}")
if(icu)
  message(FATAL_ERROR "the program exports ICU's symbols: ${icu}")
endif()
execute_process(COMMAND readelf --dynamic ${WORK}/root/usr/bin/vantrelix OUTPUT_VARIABLE dynamic)
if(dynamic MATCHES "libicu")
  message(FATAL_ERROR "the program needs a shared ICU:\n${dynamic}")
endif()

find_program(LINTIAN lintian)
if(LINTIAN)
  execute_process(COMMAND ${LINTIAN} --tag-display-limit 0 --fail-on error ${debs}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  message(STATUS "lintian: ${output}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "lintian reports errors")
  endif()
else()
  message(STATUS "lintian is not installed; not run")
endif()
