# The test host FINALE.EXE, the test helper Tamber2000.fxt (built with each
# calling convention) and the other process of a run, for running the real
# plug-in under Wine. They build the shared model and the scenario files'
# reader and result writer, as the native runner does.

# nlohmann-json is header-only; the cross compiler gets a copy of its headers
# rather than the build machine's whole include folder.
find_path(STAVENOR_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${STAVENOR_JSON_INCLUDE}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/third_party)

set(STAVENOR_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
set(STAVENOR_SCENARIO_SHARED
    ${CMAKE_SOURCE_DIR}/tools/scenario/hex.cpp
    ${CMAKE_SOURCE_DIR}/tools/scenario/host_messages.cpp
    ${CMAKE_SOURCE_DIR}/tools/scenario/key_names.cpp
    ${CMAKE_SOURCE_DIR}/tools/scenario/latin1.cpp
    ${CMAKE_SOURCE_DIR}/tools/scenario/menu_command.cpp
    ${CMAKE_SOURCE_DIR}/tools/scenario/result_compare.cpp
    ${CMAKE_SOURCE_DIR}/tools/scenario/run_record.cpp
    ${CMAKE_SOURCE_DIR}/tools/scenario/scenario_files.cpp
    ${CMAKE_SOURCE_DIR}/tools/scenario/scenario_input.cpp
    ${CMAKE_SOURCE_DIR}/tools/scenario/scenario_result.cpp
    ${CMAKE_SOURCE_DIR}/tools/scenario/world_setup.cpp)
set(STAVENOR_TEST_INCLUDES ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tools/scenario
                           ${CMAKE_BINARY_DIR}/third_party)
# The same printf and strtod as the native build's C library.
set(STAVENOR_TEST_DEFINES __USE_MINGW_ANSI_STDIO=1 WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
set(STAVENOR_TEST_LINK -static -static-libgcc -static-libstdc++)

# What every program and library of the test world builds with; ARGN: more
# link options.
function(stavenor_test_target target)
  target_compile_definitions(${target} PRIVATE ${STAVENOR_TEST_DEFINES})
  target_compile_options(${target} PRIVATE ${STAVENOR_WARNINGS})
  target_link_options(${target} PRIVATE ${STAVENOR_TEST_LINK} ${ARGN})
endfunction()

# The host: a console program named FINALE.EXE that exports the host's
# services by the ordinals the plug-in imports.
file(GLOB STAVENOR_WINE_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/wine/host/*.cpp)
add_executable(finale_test_host ${STAVENOR_WINE_HOST_SOURCES} ${STAVENOR_MODEL_SOURCES} ${STAVENOR_SCENARIO_SHARED})
set_target_properties(finale_test_host PROPERTIES OUTPUT_NAME FINALE SUFFIX .EXE RUNTIME_OUTPUT_DIRECTORY
                                                                                 ${STAVENOR_WINE_DIR})
target_include_directories(finale_test_host PRIVATE ${STAVENOR_TEST_INCLUDES})
# The plug-in's import library is made from the same definitions; a program
# names itself with NAME where a library says LIBRARY.
set(STAVENOR_HOST_DEF ${CMAKE_BINARY_DIR}/generated/FINALE-host.def)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/FINALE.def)
file(READ ${CMAKE_SOURCE_DIR}/src/platform/FINALE.def STAVENOR_IMPORT_DEF)
string(REPLACE "LIBRARY FINALE.EXE" "NAME FINALE.EXE" STAVENOR_HOST_DEF_TEXT "${STAVENOR_IMPORT_DEF}")
file(CONFIGURE OUTPUT ${STAVENOR_HOST_DEF} CONTENT "${STAVENOR_HOST_DEF_TEXT}" @ONLY)
stavenor_test_target(finale_test_host -Wl,--subsystem,console ${STAVENOR_HOST_DEF})
set_property(TARGET finale_test_host APPEND PROPERTY LINK_DEPENDS ${STAVENOR_HOST_DEF})
target_link_libraries(finale_test_host PRIVATE comctl32 user32 gdi32 advapi32 shell32)

# The other process of a run.
add_executable(stavenor_peer ${CMAKE_SOURCE_DIR}/wine/peer/stavenor_peer.cpp
                             ${CMAKE_SOURCE_DIR}/tools/scenario/hex.cpp)
set_target_properties(stavenor_peer PROPERTIES OUTPUT_NAME stavenor-peer RUNTIME_OUTPUT_DIRECTORY
                                                                          ${STAVENOR_WINE_DIR})
target_include_directories(stavenor_peer PRIVATE ${STAVENOR_TEST_INCLUDES})
stavenor_test_target(stavenor_peer -Wl,--subsystem,console)
target_link_libraries(stavenor_peer PRIVATE ntdll user32 advapi32)

# What the system's version API reads from a file's version resource.
add_executable(version_query ${CMAKE_SOURCE_DIR}/wine/version/version_query.cpp)
set_target_properties(version_query PROPERTIES OUTPUT_NAME version-query RUNTIME_OUTPUT_DIRECTORY
                                                                          ${STAVENOR_WINE_DIR})
stavenor_test_target(version_query -Wl,--subsystem,console)
target_link_libraries(version_query PRIVATE version)

# A process that holds a library loaded, as a running host holds a plug-in.
add_executable(hold_library ${CMAKE_SOURCE_DIR}/wine/hold/hold_library.cpp)
set_target_properties(hold_library PROPERTIES OUTPUT_NAME hold-library RUNTIME_OUTPUT_DIRECTORY ${STAVENOR_WINE_DIR})
stavenor_test_target(hold_library -municode -Wl,--subsystem,console)

# The user of a setup program: reads its windows and message boxes and
# answers them.
add_executable(setup_driver ${CMAKE_SOURCE_DIR}/wine/setup/setup_driver.cpp ${CMAKE_SOURCE_DIR}/wine/host/wide_text.cpp)
target_include_directories(setup_driver PRIVATE ${CMAKE_SOURCE_DIR}/wine/host)
set_target_properties(setup_driver PROPERTIES OUTPUT_NAME setup-driver RUNTIME_OUTPUT_DIRECTORY ${STAVENOR_WINE_DIR})
stavenor_test_target(setup_driver -municode -Wl,--subsystem,console)
target_link_libraries(setup_driver PRIVATE user32)

# A test helper: the helper's sources with the export table DEF, as
# OUTPUT.fxt; ARGN: more sources.
function(stavenor_test_helper target output def)
  add_library(${target} SHARED ${CMAKE_SOURCE_DIR}/wine/helper/tamber_test_helper.cpp ${STAVENOR_MODEL_SOURCES}
                               ${def} ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${output} SUFFIX ".fxt"
                                             RUNTIME_OUTPUT_DIRECTORY ${STAVENOR_WINE_DIR})
  target_include_directories(${target} PRIVATE ${STAVENOR_TEST_INCLUDES})
  stavenor_test_target(${target})
endfunction()

# The test helper, once with each calling convention. Its export table is
# written from the model's list of entry names.
foreach(convention cdecl stdcall)
  set(def ${CMAKE_BINARY_DIR}/generated/tamber-${convention}.def)
  set(flag "")
  if(convention STREQUAL "stdcall")
    set(flag --stdcall)
  endif()
  add_custom_command(
    OUTPUT ${def}
    COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/wine/helper/make_exports.py ${flag}
            ${CMAKE_SOURCE_DIR}/model/helper_answers.cpp ${def}
    DEPENDS ${CMAKE_SOURCE_DIR}/wine/helper/make_exports.py ${CMAKE_SOURCE_DIR}/model/helper_answers.cpp
    COMMENT "Export table of the ${convention} test helper")
  stavenor_test_helper(tamber_${convention} tamber-${convention} ${def})
  if(convention STREQUAL "stdcall")
    target_compile_definitions(tamber_${convention} PRIVATE TAMBER_STDCALL)
  endif()
endforeach()

# A library of the helper's file name that is not the helper, which the host
# plants where the system's search for a bare name finds it; it marks its
# loading with a file beside it.
add_library(planted_library SHARED ${CMAKE_SOURCE_DIR}/wine/planted/planted_library.cpp)
set_target_properties(planted_library PROPERTIES PREFIX "" OUTPUT_NAME planted SUFFIX ".fxt" RUNTIME_OUTPUT_DIRECTORY
                                                                                         ${STAVENOR_WINE_DIR})
stavenor_test_target(planted_library)

# The same library as TamberSupport.dll, kept out of the host's folder (the
# system looks there for a library's dependencies), and the cdecl test
# helper once more, importing from it: where the plug-in's load of the
# helper lets the system look for the helper's own libraries.
add_library(tamber_support SHARED ${CMAKE_SOURCE_DIR}/wine/planted/planted_library.cpp)
set_target_properties(tamber_support PROPERTIES PREFIX "" OUTPUT_NAME TamberSupport SUFFIX ".dll"
                                                RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/wine-support)
stavenor_test_target(tamber_support)
stavenor_test_helper(tamber_dependent tamber-dependent ${CMAKE_BINARY_DIR}/generated/tamber-cdecl.def
                     ${CMAKE_SOURCE_DIR}/wine/helper/support_import.cpp)
target_link_libraries(tamber_dependent PRIVATE tamber_support)

# The plug-in beside the host, as the host's default.
add_custom_command(
  TARGET stavenor2000 POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${STAVENOR_WINE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:stavenor2000> ${STAVENOR_WINE_DIR}/stavenor2000.fxt)

# Under Wine: the plug-in loads with only the host and the helper beside it,
# and every scenario gives the same result on both runners, with the helper
# of either calling convention. The runs share the prefix's registry and
# named objects, so they run one at a time.
set(STAVENOR_NATIVE_RUNNER ${CMAKE_SOURCE_DIR}/build/native/stavenor-scenario)
add_test(NAME wine.load_check
         COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/wine/load_check.py --host $<TARGET_FILE:finale_test_host>
                 --module $<TARGET_FILE:stavenor2000> --helper $<TARGET_FILE:tamber_cdecl>)
set_tests_properties(wine.load_check PROPERTIES RESOURCE_LOCK wine SKIP_RETURN_CODE 77)
add_test(NAME wine.version_query
         COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/wine/version_query.py --query $<TARGET_FILE:version_query>
                 --module $<TARGET_FILE:stavenor2000>)
set_tests_properties(wine.version_query PROPERTIES RESOURCE_LOCK wine SKIP_RETURN_CODE 77)
foreach(scenario ${STAVENOR_SCENARIOS})
  get_filename_component(name ${scenario} NAME)
  foreach(convention cdecl stdcall)
    add_test(NAME wine.${name}.${convention}
             COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/wine/compare_runners.py --native ${STAVENOR_NATIVE_RUNNER}
                     --host $<TARGET_FILE:finale_test_host> --helper $<TARGET_FILE:tamber_${convention}>
                     --expected ${scenario}.expected.json ${scenario}.json)
    set_tests_properties(wine.${name}.${convention} PROPERTIES RESOURCE_LOCK wine SKIP_RETURN_CODE 77)
  endforeach()
endforeach()

# The whole scenario set again under the ANSI code pages 1251 and 932 (each
# scenario that names its own under that one), with one helper: the calling
# convention meets no text. The same results as under 1252.
foreach(code_page 1251 932)
  add_test(NAME wine.code_page.${code_page}
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/wine/code_pages.py --host $<TARGET_FILE:finale_test_host>
                   --helper $<TARGET_FILE:tamber_cdecl> --code-page ${code_page} ${STAVENOR_SCENARIO_FILES})
  set_tests_properties(wine.code_page.${code_page} PROPERTIES RESOURCE_LOCK wine SKIP_RETURN_CODE 77)
endforeach()
# What the Wine runner cannot run and says so: registry strings and typed
# text that are no text in 932, a document window with the plug-in's path
# at MAX_PATH or longer.
add_test(NAME wine.runner_limits
         COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/wine/runner_limits.py --host $<TARGET_FILE:finale_test_host>
                 --helper $<TARGET_FILE:tamber_cdecl>)
set_tests_properties(wine.runner_limits PROPERTIES RESOURCE_LOCK wine SKIP_RETURN_CODE 77)

# The helper's own libraries, looked for beside it, in the host's folder
# and the system's, never in the current folder or on PATH.
add_test(NAME wine.helper_dependency
         COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/wine/helper_dependency.py --host $<TARGET_FILE:finale_test_host>
                 --helper $<TARGET_FILE:tamber_dependent> --support $<TARGET_FILE:tamber_support>)
set_tests_properties(wine.helper_dependency PROPERTIES RESOURCE_LOCK wine SKIP_RETURN_CODE 77)

# The setup program, packed as ./run package packs it, in an engraver's
# unkind world: installs into folders of any name, the host loading the
# plug-in from there, the plug-in in use, a full disk, a user without
# rights (an unprivileged Unix user with a prefix of its own), two folders
# one after the other; the user of its windows played by setup-driver.exe.
add_test(NAME wine.installer
         COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/wine/installer_check.py
                 --package ${CMAKE_SOURCE_DIR}/tools/package/make_package.py
                 --installer ${CMAKE_SOURCE_DIR}/tools/package/installer.nsi
                 --guide ${CMAKE_SOURCE_DIR}/tools/package/INSTALL.txt --host $<TARGET_FILE:finale_test_host>
                 --helper $<TARGET_FILE:tamber_cdecl> --hold $<TARGET_FILE:hold_library>
                 --driver $<TARGET_FILE:setup_driver>
                 --scenario ${CMAKE_SOURCE_DIR}/tests/scenarios/place_three_pages.json $<TARGET_FILE:stavenor2000>)
set_tests_properties(wine.installer PROPERTIES RESOURCE_LOCK wine SKIP_RETURN_CODE 77 TIMEOUT 900)

# The guide's story on the real DLL: every dialog and message box pictured,
# and every drawing the same as over the simulation; then the guide as
# shipped, with its screenshots, in a real browser at five widths.
add_test(NAME wine.guide
         COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/demo/guide_check.py --native ${STAVENOR_NATIVE_RUNNER}
                 --wine-host $<TARGET_FILE:finale_test_host> --helper $<TARGET_FILE:tamber_cdecl>
                 --keep ${CMAKE_BINARY_DIR}/guide-check)
set_tests_properties(wine.guide PROPERTIES RESOURCE_LOCK wine SKIP_RETURN_CODE 77 FIXTURES_SETUP guide_wine)
add_test(NAME wine.guide_browser
         COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/demo/browser_check.py --shots
                 ${CMAKE_BINARY_DIR}/guide-check/shots ${CMAKE_BINARY_DIR}/guide-check/wine.html)
set_tests_properties(wine.guide_browser PROPERTIES FIXTURES_REQUIRED guide_wine SKIP_RETURN_CODE 77)

# The Wine harness through ./run, as a user runs it, and a short soak of the
# two runners. Each takes the checkout's Wine environment itself, so they
# carry the label "harness": ./run test runs them after the tests above,
# once it has stopped its own environment (ctest -L harness).
foreach(check leftovers concurrent)
  add_test(NAME harness.${check} COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/wine/harness_check.py ${check})
  set_tests_properties(harness.${check} PROPERTIES LABELS harness RUN_SERIAL TRUE SKIP_RETURN_CODE 77 TIMEOUT 900)
endforeach()
add_test(NAME harness.soak COMMAND ${CMAKE_SOURCE_DIR}/run soak 70 --seed 15)
set_tests_properties(harness.soak PROPERTIES LABELS harness RUN_SERIAL TRUE TIMEOUT 900)
