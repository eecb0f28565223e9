cmake_minimum_required(VERSION 3.25)
# Installs the build as a package would (under usr/ of a fresh root) and runs the software
# centres' metadata composer on it: no errors, and the component comes out with its icons.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/root/usr
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
execute_process(COMMAND appstreamcli compose --no-net --no-color --print-report=full
    --origin=vantrelix --result-root=${WORK}/out ${WORK}/root
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message(STATUS "${output}")
if(NOT result EQUAL 0 OR output MATCHES "(^|\n) *E: ")
  message(FATAL_ERROR "appstreamcli compose reports errors")
endif()

file(GLOB catalog ${WORK}/out/usr/share/swcatalog/xml/vantrelix.xml.gz)
if(NOT catalog)
  message(FATAL_ERROR "compose wrote no catalog")
endif()
execute_process(COMMAND gzip -dc ${catalog} OUTPUT_VARIABLE xml)
foreach(want "<id>${APP_ID}</id>" "<icon type=\"cached\" width=\"128\" height=\"128\">"
    "<name xml:lang=\"ja\">" "<description xml:lang=\"ja\">")
  string(FIND "${xml}" "${want}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the composed catalog lacks ${want}:\n${xml}")
  endif()
endforeach()
# A software centre searching in Japanese finds the program by スニペット.
if(NOT xml MATCHES "<keywords xml:lang=\"ja\">[^/]*<keyword>スニペット</keyword>")
  message(FATAL_ERROR "the composed catalog has no Japanese keyword スニペット:\n${xml}")
endif()
