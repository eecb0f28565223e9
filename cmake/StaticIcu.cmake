# ICU::uc on Linux: ICU's common library linked statically, with a data library cut to the items
# in scripts/windows-icu-data.txt (the converter alias table and windows-31j, 0.15 MB). The
# package then needs no release's libicuNN: Debian 12 has libicu72, Debian 13 libicu76.
#
# Both halves come from Debian's libicu-dev: the data is cut out of its static data library
# (icupkg, genccode of icu-devtools), so it is always of the version of the common library beside
# it, and nothing is downloaded or compiled from ICU's sources.
enable_language(ASM)
find_package(ICU REQUIRED COMPONENTS data)
get_filename_component(icu_lib_dir "${ICU_DATA_LIBRARY}" DIRECTORY)
find_library(VANTRELIX_ICU_UC_STATIC libicuuc.a HINTS ${icu_lib_dir} REQUIRED)
find_library(VANTRELIX_ICU_DATA_STATIC libicudata.a HINTS ${icu_lib_dir} REQUIRED)
find_program(VANTRELIX_ICUPKG icupkg PATHS /usr/sbin REQUIRED)
find_program(VANTRELIX_GENCCODE genccode PATHS /usr/sbin REQUIRED)
string(REGEX MATCH "^[0-9]+" icu_major "${ICU_VERSION}")

set(icu_data_list ${PROJECT_SOURCE_DIR}/scripts/windows-icu-data.txt)
set(icu_data_asm ${CMAKE_BINARY_DIR}/icu-data/icudt${icu_major}l_dat.S)
add_custom_command(
  OUTPUT ${icu_data_asm}
  COMMAND ${CMAKE_COMMAND} -DARCHIVE=${VANTRELIX_ICU_DATA_STATIC} -DLIST=${icu_data_list}
    -DMAJOR=${icu_major} -DICUPKG=${VANTRELIX_ICUPKG} -DGENCCODE=${VANTRELIX_GENCCODE}
    -DAR=${CMAKE_AR} -DNM=${CMAKE_NM} -DOBJCOPY=${CMAKE_OBJCOPY}
    -DWORK=${CMAKE_BINARY_DIR}/icu-data -P ${CMAKE_CURRENT_LIST_DIR}/cut_icu_data.cmake
  DEPENDS ${icu_data_list} ${VANTRELIX_ICU_DATA_STATIC} ${CMAKE_CURRENT_LIST_DIR}/cut_icu_data.cmake
  VERBATIM)
add_library(vantrelix_icudata STATIC ${icu_data_asm})
set_target_properties(vantrelix_icudata PROPERTIES AUTOMOC OFF)
# Hidden: Qt's own libicuuc, loaded beside it on Debian 12, must not find this cut data in
# place of its libicudata of the same version.
target_compile_definitions(vantrelix_icudata PRIVATE U_HIDE_DATA_SYMBOL)

add_library(ICU::uc INTERFACE IMPORTED)
target_include_directories(ICU::uc INTERFACE ${ICU_INCLUDE_DIR})
find_package(Threads REQUIRED)
target_link_libraries(ICU::uc INTERFACE ${VANTRELIX_ICU_UC_STATIC} vantrelix_icudata
  Threads::Threads ${CMAKE_DL_LIBS})
# Nor may Qt's ICU calls land in this copy: its functions stay out of the dynamic symbol table.
target_link_options(ICU::uc INTERFACE LINKER:--exclude-libs,libicuuc.a)
