# `cpack` (or `make package`) builds a Debian package of what `cmake --install` installs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrelix)
set(CPACK_PACKAGE_VENDOR "Vantrelix Developers")
set(CPACK_PACKAGE_CONTACT "Vantrelix Developers <developers@vantrelix.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "snippet pad with five pages of fifteen boxes")
set(CPACK_PACKAGE_DESCRIPTION
    "Vantrelix keeps snippets of text in fifteen boxes, each with a Copy button\n\
that puts its text on the clipboard. Five pages of boxes are stored as\n\
plain-text files (code page 932) in the folder the program is started in.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps adds libc, Qt and fontconfig; ICU is linked in (cmake/StaticIcu.cmake), so one
# package installs on Debian 12 and 13. The pages and the store button are Japanese text: a
# Japanese gothic font is needed, IPA's the stand-in for the buttons' font; the others are the
# ones Japanese desktops install (all in Debian 12 and 13), and any font providing
# fonts-japanese-gothic does as well.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-ipafont-gothic | fonts-noto-cjk | fonts-vlgothic | fonts-takao-gothic | fonts-japanese-gothic")
# Qt's own translation gives its dialog buttons (Cancel, OK) in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

# Debian policy wants a copyright file, and the changelog and manual page compressed.
set(debian_dir ${CMAKE_CURRENT_LIST_DIR}/../packaging/debian)
set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/vantrelix)
install(FILES ${debian_dir}/copyright DESTINATION ${docdir})

# gz_path is relative to the build folder: the two manual pages share a name.
function(vantrelix_install_gzipped source gz_path destination)
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/${gz_path})
  get_filename_component(gz_dir ${gz} DIRECTORY)
  add_custom_command(
    OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gz_dir}
    COMMAND gzip -9n -c ${source} > ${gz}
    DEPENDS ${source}
    VERBATIM)
  string(MAKE_C_IDENTIFIER ${gz_path} target)
  add_custom_target(gzip_${target} ALL DEPENDS ${gz})
  install(FILES ${gz} DESTINATION ${destination})
endfunction()
vantrelix_install_gzipped(${debian_dir}/changelog changelog.gz ${docdir})
vantrelix_install_gzipped(${debian_dir}/vantrelix.1 vantrelix.1.gz ${CMAKE_INSTALL_MANDIR}/man1)
vantrelix_install_gzipped(${debian_dir}/ja/vantrelix.1 ja/vantrelix.1.gz
  ${CMAKE_INSTALL_MANDIR}/ja/man1)

include(CPack)
