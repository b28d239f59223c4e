# The real plug-in: stavenor2000.fxt, a 32-bit DLL that imports the host's
# services from FINALE.EXE by ordinal and nothing but system DLLs besides.

set(FINALE_IMPORT_LIB ${CMAKE_BINARY_DIR}/libfinale_host.a)
add_custom_command(
  OUTPUT ${FINALE_IMPORT_LIB}
  COMMAND ${STAVENOR_DLLTOOL} -d ${CMAKE_SOURCE_DIR}/src/platform/FINALE.def -l ${FINALE_IMPORT_LIB} -k
  DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/FINALE.def
  COMMENT "Import library for FINALE.EXE (by ordinal)")
add_custom_target(finale_import_lib DEPENDS ${FINALE_IMPORT_LIB})

add_library(stavenor2000 SHARED ${STAVENOR_MODULE_SOURCES} ${CMAKE_SOURCE_DIR}/src/dialogs/dialog_templates.rc
                                 ${CMAKE_SOURCE_DIR}/src/shell/version.rc ${CMAKE_SOURCE_DIR}/src/shell/stavenor2000.def)
# windres reports no header dependencies: the version resource is remade
# when the header that holds the version changes.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/shell/version.rc PROPERTIES OBJECT_DEPENDS
                                                                             ${CMAKE_SOURCE_DIR}/src/shell/version.h)
add_dependencies(stavenor2000 finale_import_lib)
set_target_properties(stavenor2000 PROPERTIES PREFIX "" OUTPUT_NAME stavenor2000 SUFFIX ".fxt")
target_include_directories(stavenor2000 PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(stavenor2000 PRIVATE ${STAVENOR_MODULE_WARNINGS} -Os -ffunction-sections -fdata-sections)
target_link_options(stavenor2000 PRIVATE -static -static-libgcc -static-libstdc++ -s -Wl,--gc-sections)
target_link_libraries(stavenor2000 PRIVATE ${FINALE_IMPORT_LIB})
# The same sources and compiler give the same DLL bytes in any folder on any
# day: no build path reaches the DLL (__FILE__ names a source from the tree's
# top) and the linker writes no time stamp.
target_compile_options(stavenor2000 PRIVATE -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                                            -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
target_link_options(stavenor2000 PRIVATE -Wl,--no-insert-timestamp)

enable_testing()
find_program(PYTHON3 python3 REQUIRED)
add_test(NAME dll_tables
         COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/dll/check_dll_tables.py
                 --objdump ${STAVENOR_OBJDUMP} --nm ${STAVENOR_NM} --import-lib ${FINALE_IMPORT_LIB}
                 $<TARGET_FILE:stavenor2000>)
add_test(NAME dialog_resources
         COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/dll/check_dialog_resources.py
                 --windres ${CMAKE_RC_COMPILER} --script ${CMAKE_SOURCE_DIR}/src/dialogs/dialog_templates.rc
                 $<TARGET_FILE:stavenor2000>)
add_test(NAME version_resource COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/dll/check_version_resource.py
                                        $<TARGET_FILE:stavenor2000>)
# The DLL rebuilt from copies of the tree in two other folders: the same bytes.
add_test(NAME reproducible_dll COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/dll/check_reproducible.py
                                       --source ${CMAKE_SOURCE_DIR} $<TARGET_FILE:stavenor2000>)
# The package for Windows users, packed into a temporary folder as
# ./run package packs it into dist/; the test helper is a DLL without a
# version resource, which the packaging refuses.
add_test(NAME package
         COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/package/check_package.py
                 --tool ${CMAKE_SOURCE_DIR}/tools/package/make_package.py
                 --guide ${CMAKE_SOURCE_DIR}/tools/package/INSTALL.txt --unversioned $<TARGET_FILE:tamber_cdecl>
                 $<TARGET_FILE:stavenor2000>)
include(${CMAKE_SOURCE_DIR}/cmake/wine_test_host.cmake)
