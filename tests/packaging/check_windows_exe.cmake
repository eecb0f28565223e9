# What Explorer and Windows' loader read from vantrelix.exe: a window program (no console), the
# icon at its four sizes, the version resource, and one manifest as resource 1.
# cmake -DEXE=vantrelix.exe -DWORK=dir -DVERSION=x.y.z -DOBJDUMP=... -DPYTHON=...
#       -DMANIFEST_CHECK=check_windows_manifest.py -P check_windows_exe.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
find_program(WRESTOOL wrestool REQUIRED)
find_program(ICOTOOL icotool REQUIRED)

execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
if(NOT headers MATCHES "Subsystem[ \t]+00000002[ \t]+\\(Windows GUI\\)")
  message(FATAL_ERROR "${EXE} is not a Windows GUI program: a console would open with it")
endif()

# Resource type 14 is the icon group; wrestool rebuilds the .ico from it.
execute_process(COMMAND ${WRESTOOL} -x --type=14 -o ${WORK} ${EXE} COMMAND_ERROR_IS_FATAL ANY)
file(GLOB icons ${WORK}/*.ico)
list(LENGTH icons count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one icon in ${EXE}, found ${count}: ${icons}")
endif()
execute_process(COMMAND ${ICOTOOL} -l ${icons} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "--width=[0-9]+" widths "${listing}")
if(NOT widths STREQUAL "--width=16;--width=32;--width=48;--width=256")
  message(FATAL_ERROR "the icon's sizes are not 16, 32, 48 and 256 px:\n${listing}")
endif()

# Resource type 16 is the version; its strings are UTF-16LE.
execute_process(COMMAND ${WRESTOOL} -x --raw --type=16 -o ${WORK} ${EXE} COMMAND_ERROR_IS_FATAL ANY)
file(GLOB versions ${WORK}/*16*)
if(NOT versions)
  message(FATAL_ERROR "${EXE} has no version resource")
endif()
file(READ ${versions} raw HEX)
function(utf16_hex text out)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
  set(${out} ${hex} PARENT_SCOPE)
endfunction()
foreach(pair "ProductName=Vantrelix" "ProductVersion=${VERSION}" "FileVersion=${VERSION}"
             "OriginalFilename=vantrelix.exe")
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 key)
  list(GET pair 1 value)
  utf16_hex("${key}" key_hex)
  utf16_hex("${value}" value_hex)
  # The key, its terminator and padding to a 32-bit boundary, then the value.
  if(NOT raw MATCHES "${key_hex}0000(0000)?${value_hex}0000")
    message(FATAL_ERROR "the version resource lacks ${key} = ${value}")
  endif()
endforeach()

# Resource type 24 is the manifest; the loader reads only the one named 1 in an executable.
execute_process(COMMAND ${WRESTOOL} -l --type=24 ${EXE} OUTPUT_VARIABLE manifests
  COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "--type=24 --name=[^ ]+" names "${manifests}")
if(NOT names STREQUAL "--type=24 --name=1")
  message(FATAL_ERROR "expected one manifest, resource 1, in ${EXE}; found: ${manifests}")
endif()
execute_process(COMMAND ${WRESTOOL} -x --raw --type=24 --name=1 -o ${WORK}/manifest.xml ${EXE}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${PYTHON} ${MANIFEST_CHECK} ${WORK}/manifest.xml RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the manifest of ${EXE} is not what Windows needs (above)")
endif()
message(STATUS "${EXE}: Windows GUI, icon ${widths}, version ${VERSION}, manifest")
