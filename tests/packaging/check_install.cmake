cmake_minimum_required(VERSION 3.25)
# Installs the build into a fresh prefix and checks that the binary, desktop entry, metainfo and
# icon land where desktops look for them, and that they name each other.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(desktop share/applications/${APP_ID}.desktop)
set(metainfo share/metainfo/${APP_ID}.metainfo.xml)
set(icons "")
foreach(size 32 64 128 256)
  list(APPEND icons share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(f bin/vantrelix ${desktop} ${metainfo} ${icons})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

file(STRINGS ${PREFIX}/${desktop} lines)
# A start from the menu keeps the pages in the per-user folder, never in the home folder.
foreach(want "Exec=vantrelix --user-folder" "Icon=${APP_ID}" "Name=Vantrelix" "Name[ja]=Vantrelix")
  if(NOT want IN_LIST lines)
    message(FATAL_ERROR "${desktop} lacks ${want}")
  endif()
endforeach()
file(READ ${PREFIX}/${metainfo} xml)
foreach(want "<id>${APP_ID}</id>" "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
    "<binary>vantrelix</binary>" "<project_license>MIT</project_license>"
    "<metadata_license>FSFAP</metadata_license>")
  string(FIND "${xml}" "${want}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${metainfo} lacks ${want}")
  endif()
endforeach()

execute_process(COMMAND desktop-file-validate ${PREFIX}/${desktop} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "installed desktop entry does not validate")
endif()
