# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (POSIX threads) against the Qt and
# ICU that scripts/windows-deps.sh builds. VANTRELIX_WINDOWS_DEPS (cache or environment) names
# the folder that the script prints. The script builds that Qt with this file too, setting
# VANTRELIX_BUILDING_WINDOWS_DEPS: the compilers only, as there is no folder yet.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VANTRELIX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VANTRELIX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTRELIX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTRELIX_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VANTRELIX_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(VANTRELIX_BUILDING_WINDOWS_DEPS)
  # CMake's and Qt's compile tests read this file again.
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANTRELIX_BUILDING_WINDOWS_DEPS)
  return()
endif()
if(NOT VANTRELIX_WINDOWS_DEPS AND DEFINED ENV{VANTRELIX_WINDOWS_DEPS})
  set(VANTRELIX_WINDOWS_DEPS "$ENV{VANTRELIX_WINDOWS_DEPS}")
endif()
if(NOT EXISTS "${VANTRELIX_WINDOWS_DEPS}/complete")
  message(FATAL_ERROR "No Qt and ICU for Windows in \"${VANTRELIX_WINDOWS_DEPS}\": build them "
    "with scripts/windows-deps.sh and pass the folder it prints as -DVANTRELIX_WINDOWS_DEPS=...")
endif()
set(VANTRELIX_WINDOWS_DEPS "${VANTRELIX_WINDOWS_DEPS}" CACHE PATH
  "Folder of the cross-built Qt and ICU (printed by scripts/windows-deps.sh)")
# try_compile projects read this file again and need the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANTRELIX_WINDOWS_DEPS)

# A rebuilt cache is a new folder: forget what was found in the one before.
if(NOT CMAKE_IN_TRY_COMPILE AND VANTRELIX_WINDOWS_DEPS_USED
   AND NOT VANTRELIX_WINDOWS_DEPS_USED STREQUAL VANTRELIX_WINDOWS_DEPS)
  get_cmake_property(entries CACHE_VARIABLES)
  foreach(entry IN LISTS entries)
    get_property(value CACHE ${entry} PROPERTY VALUE)
    string(FIND "${value}" "${VANTRELIX_WINDOWS_DEPS_USED}/" at)
    if(at EQUAL 0)
      unset(${entry} CACHE)
    endif()
  endforeach()
endif()
set(VANTRELIX_WINDOWS_DEPS_USED "${VANTRELIX_WINDOWS_DEPS}" CACHE INTERNAL "")

list(APPEND CMAKE_FIND_ROOT_PATH ${VANTRELIX_WINDOWS_DEPS}/qt ${VANTRELIX_WINDOWS_DEPS}/icu)
set(CMAKE_PREFIX_PATH ${VANTRELIX_WINDOWS_DEPS}/qt ${VANTRELIX_WINDOWS_DEPS}/icu)
set(ICU_ROOT ${VANTRELIX_WINDOWS_DEPS}/icu)

# moc, rcc and uic come from Debian's Qt of the same version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
# Debian's Qt sources leave the plugins' CMake targets out unless asked (for its own packages);
# the shipped folder is made from the platform and style plugins' targets.
set(QT_SKIP_AUTO_PLUGIN_INCLUSION OFF)
