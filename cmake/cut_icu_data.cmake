cmake_minimum_required(VERSION 3.25)
# Cuts ICU's static data library (one object whose read-only data is the whole data package,
# icudtNNl.dat) down to the items in LIST, and writes it back as assembly that defines the same
# entry point: WORK/icudtNNl_dat.S.
#   cmake -DARCHIVE=libicudata.a -DLIST=items.txt -DMAJOR=72 -DICUPKG=... -DGENCCODE=...
#         -DAR=... -DNM=... -DOBJCOPY=... -DWORK=dir -P cut_icu_data.cmake
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result
    OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed: ${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

set(name icudt${MAJOR}l)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/full ${WORK}/items)
run(${AR} x ${ARCHIVE} ${name}_dat.o)
# The package must be the object's whole read-only data, starting at the entry point.
run(${NM} ${name}_dat.o)
if(NOT output MATCHES "^0+ R icudt${MAJOR}_dat\n$")
  message(FATAL_ERROR "${ARCHIVE} is not one data package at icudt${MAJOR}_dat:\n${output}")
endif()
# icupkg takes the package's name from the file's.
run(${OBJCOPY} -O binary -j .rodata ${name}_dat.o full/${name}.dat)
run(${ICUPKG} -x ${LIST} -d items full/${name}.dat)
run(${ICUPKG} -a ${LIST} -s items new ${name}.dat)
run(${GENCCODE} -q -a gcc -e icudt${MAJOR} -d . ${name}.dat)
file(REMOVE_RECURSE ${WORK}/full ${WORK}/items)
file(REMOVE ${WORK}/${name}_dat.o)
if(NOT EXISTS ${WORK}/${name}_dat.S)
  message(FATAL_ERROR "genccode wrote no ${WORK}/${name}_dat.S")
endif()
