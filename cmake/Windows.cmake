# The executable's icon, which packaging/windows draws and src/ puts into the program.
set(VANTRELIX_ICO ${PROJECT_BINARY_DIR}/packaging/windows/vantrelix.ico)
# The Windows build: where the DLLs its programs load are found, for running them under Wine.
set(VANTRELIX_WINDOWS_DLL_DIRS
  ${VANTRELIX_WINDOWS_DEPS}/qt/bin ${VANTRELIX_WINDOWS_DEPS}/icu/bin)
# The mingw runtime: libstdc++, libgcc and winpthread.
foreach(dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
  endif()
  get_filename_component(dir "${path}" REALPATH)
  get_filename_component(dir "${dir}" DIRECTORY)
  list(APPEND VANTRELIX_WINDOWS_DLL_DIRS ${dir})
endforeach()
list(REMOVE_DUPLICATES VANTRELIX_WINDOWS_DLL_DIRS)
