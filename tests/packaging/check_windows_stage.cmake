# The collecting of the shipped folder refuses what would make a broken or padded folder: a DLL
# that the import tables need but no search folder has (here ICU's, its folder left out), and a
# DLL slipped in beside the licence texts.
# cmake -DPYTHON=... -DSCRIPT=stage_runtime.py -DOBJDUMP=... -DSTRIP=... -DEXE=vantrelix.exe
#       -DPLUGIN=qwindows.dll -DSEARCH="qt/bin|mingw dirs" -DICU_DIR=icu/bin
#       -DEXTRA_DLL=some.dll -DWORK=dir -P check_windows_stage.cmake
string(REPLACE "|" ";" SEARCH "${SEARCH}")
function(stage expect_message)
  set(search_args "")
  foreach(dir IN LISTS SEARCH)
    list(APPEND search_args --search ${dir})
  endforeach()
  execute_process(
    COMMAND ${PYTHON} ${SCRIPT} --objdump ${OBJDUMP} --strip ${STRIP} --dest ${WORK}/stage
      --program ${EXE} --plugin platforms/qwindows.dll=${PLUGIN} ${search_args} ${ARGN}
    RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
  if(result EQUAL 0 OR NOT errors MATCHES "${expect_message}")
    message(FATAL_ERROR "expected a refusal matching '${expect_message}', got ${result}: ${errors}")
  endif()
  message(STATUS "refused: ${errors}")
endfunction()

file(REMOVE_RECURSE ${WORK})
stage("icuuc[0-9]+\\.dll \\(imported by vantrelix\\.exe\\)")
stage("LICENSES/extra\\.dll: DLLs ship only through the import tables"
  --search ${ICU_DIR} --file LICENSES/extra.dll=${EXTRA_DLL})
