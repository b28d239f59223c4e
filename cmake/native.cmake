# The module's sources built for Linux, over the simulated host, helper and
# Win32 subset; the scenario runner and the tests link them.

if(STAVENOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# The fuzz build (clang): everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, the module also with libFuzzer's coverage.
if(STAVENOR_FUZZ)
  add_compile_options(-O1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

add_library(stavenor_module STATIC ${STAVENOR_MODULE_SOURCES})
target_include_directories(stavenor_module PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(stavenor_module PRIVATE ${STAVENOR_MODULE_WARNINGS})
if(STAVENOR_FUZZ)
  target_compile_options(stavenor_module PRIVATE -fsanitize=fuzzer-no-link)
endif()

# The simulated host runs the module's dialogs from the module's own
# resource script, compiled in as text.
set(STAVENOR_DIALOG_RC ${CMAKE_SOURCE_DIR}/src/dialogs/dialog_templates.rc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${STAVENOR_DIALOG_RC})
file(READ ${STAVENOR_DIALOG_RC} STAVENOR_DIALOG_SCRIPT)
configure_file(${CMAKE_SOURCE_DIR}/sim/dialog_script.cpp.in ${CMAKE_BINARY_DIR}/generated/dialog_script.cpp @ONLY)

# The document store, the helper's answers and the field texts, shared with
# the Wine test host.
add_library(stavenor_model STATIC ${STAVENOR_MODEL_SOURCES})
target_include_directories(stavenor_model PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
target_compile_options(stavenor_model PRIVATE ${STAVENOR_WARNINGS})

file(GLOB STAVENOR_SIM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sim/*.cpp)
add_library(stavenor_sim STATIC ${STAVENOR_SIM_SOURCES} ${CMAKE_BINARY_DIR}/generated/dialog_script.cpp)
target_include_directories(stavenor_sim PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
target_compile_options(stavenor_sim PRIVATE ${STAVENOR_WARNINGS})
target_link_libraries(stavenor_sim PUBLIC stavenor_model)

# The fuzz build makes the fuzz harnesses and nothing else.
if(STAVENOR_FUZZ)
  add_subdirectory(${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_BINARY_DIR}/fuzz)
  return()
endif()

find_package(nlohmann_json 3 REQUIRED)
file(GLOB STAVENOR_SCENARIO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/scenario/*.cpp)
add_executable(stavenor-scenario ${STAVENOR_SCENARIO_SOURCES})
target_compile_options(stavenor-scenario PRIVATE ${STAVENOR_WARNINGS})
target_link_libraries(stavenor-scenario PRIVATE stavenor_module stavenor_sim nlohmann_json::nlohmann_json)

# Earlier ways of doing what the module does, kept as references that the
# tests compare the module against.
file(GLOB STAVENOR_ORACLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/oracle/*.cpp)
add_library(stavenor_oracle STATIC ${STAVENOR_ORACLE_SOURCES})
target_include_directories(stavenor_oracle PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(stavenor_oracle PRIVATE ${STAVENOR_WARNINGS})
target_link_libraries(stavenor_oracle PUBLIC stavenor_module stavenor_sim)

enable_testing()
include(GoogleTest)
find_package(GTest REQUIRED)
file(GLOB STAVENOR_UNIT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
if(STAVENOR_UNIT_SOURCES)
  add_executable(stavenor_unit_tests ${STAVENOR_UNIT_SOURCES})
  target_compile_options(stavenor_unit_tests PRIVATE ${STAVENOR_WARNINGS})
  target_link_libraries(stavenor_unit_tests PRIVATE stavenor_module stavenor_sim stavenor_oracle GTest::gtest
                                                    GTest::gtest_main)
  # Each test runs in a process of its own, as a freshly loaded module.
  gtest_discover_tests(stavenor_unit_tests DISCOVERY_MODE PRE_TEST)
endif()

# Scenario files with their expected results beside them.
foreach(scenario ${STAVENOR_SCENARIOS})
  get_filename_component(name ${scenario} NAME)
  add_test(NAME scenario.${name} COMMAND stavenor-scenario --expect ${scenario}.expected.json ${scenario}.json)
endforeach()

# The runner's own handling of malformed scenarios and of --expect.
find_program(PYTHON3 python3 REQUIRED)
add_test(NAME scenario.runner_checks
         COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/scenarios/runner_checks.py $<TARGET_FILE:stavenor-scenario>)

# The soak's generator and shrinker, without Wine.
add_test(NAME soak.tools COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/soak/check_soak_tools.py
                                 $<TARGET_FILE:stavenor-scenario>)

# The page drawings against the records they are drawn from: a hand-made
# result, and the bundled sample run through a story of three runs.
add_test(NAME demo.render_check
         COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/demo/render_check.py $<TARGET_FILE:stavenor-scenario>)
# The guide's story over the simulation: each drawing against its run's
# records and at its scale, every control of the options dialog and every
# message in it, the engraver's words. The guide is kept for the browser.
add_test(NAME demo.guide_check
         COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/demo/guide_check.py --native $<TARGET_FILE:stavenor-scenario>
                 --keep ${CMAKE_BINARY_DIR}/guide-check)
set_tests_properties(demo.guide_check PROPERTIES FIXTURES_SETUP guide_native)
# The browser check's own fixture pages, then the guide in a real browser at
# five widths, its screenshots kept in guide-check/shots. The page is the
# same from a sanitized runner, so only the plain build looks at it.
if(NOT STAVENOR_SANITIZE)
  add_test(NAME demo.guide_browser
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/demo/browser_check.py --self-test
                   --shots ${CMAKE_BINARY_DIR}/guide-check/shots ${CMAKE_BINARY_DIR}/guide-check/native.html)
  set_tests_properties(demo.guide_browser PROPERTIES FIXTURES_REQUIRED guide_native SKIP_RETURN_CODE 77)
endif()

# Benchmarks: built only in the optimised bench preset (./run bench).
if(STAVENOR_BENCH)
  file(GLOB STAVENOR_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/bench/*.cpp)
  add_executable(stavenor-bench ${STAVENOR_BENCH_SOURCES})
  target_compile_options(stavenor-bench PRIVATE ${STAVENOR_WARNINGS})
  target_link_libraries(stavenor-bench PRIVATE stavenor_module stavenor_sim stavenor_oracle)
endif()

# Every row of docs/robustness.md names a test that exists.
add_test(NAME docs.robustness
         COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/docs/check_robustness_table.py
                 --unit-tests $<TARGET_FILE:stavenor_unit_tests> ${CMAKE_SOURCE_DIR})

# The fuzz harnesses replay their seed corpus and kept findings as tests.
add_subdirectory(${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_BINARY_DIR}/fuzz)
