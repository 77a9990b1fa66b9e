# delvmar_module(<target> [DEPS targets...] [TEST_DEPS targets...] [TEST_COST n])
#
# Builds the .cpp files of the current folder (recursively) into a static library.
# Tests: tests/<same relative path>/*.cpp become <target>_tests, one CTest entry per test.
# TEST_COST: the CTest cost of each of them (slow tests first on a run without timing history).
# Benchmarks: bench/<same relative path>/*.cpp become <target>_bench, labelled "bench" in CTest;
# their ratios against floors are checked in a Release build without sanitizers (bench/support).
function(delvmar_module NAME)
  cmake_parse_arguments(M "" "TEST_COST" "DEPS;TEST_DEPS" ${ARGN})
  if(NOT M_TEST_COST)
    set(M_TEST_COST 0)
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(src)
    add_library(${NAME} STATIC ${src})
    target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${NAME} PUBLIC ${M_DEPS} PRIVATE delvmar_warnings)
  else()
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${NAME} INTERFACE ${M_DEPS})
  endif()

  if(NOT DELVMAR_TESTS)
    return()
  endif()
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${rel}/*.cpp)
  if(tests)
    add_executable(${NAME}_tests ${tests})
    target_link_libraries(${NAME}_tests PRIVATE ${NAME} ${M_TEST_DEPS} GTest::gmock GTest::gtest_main delvmar_warnings)
    target_compile_definitions(${NAME}_tests PRIVATE
      DELVMAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}" DELVMAR_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${NAME}_tests DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR} PROPERTIES TIMEOUT 120 COST ${M_TEST_COST})
  endif()
  file(GLOB_RECURSE benches CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/${rel}/*.cpp)
  if(benches)
    add_executable(${NAME}_bench ${benches})
    target_link_libraries(${NAME}_bench PRIVATE ${NAME} ${M_TEST_DEPS} delvmar_bench_support delvmar_warnings)
    target_compile_definitions(${NAME}_bench PRIVATE DELVMAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${NAME}_bench COMMAND ${NAME}_bench --benchmark_min_time=0.01)
    set_tests_properties(${NAME}_bench PROPERTIES LABELS bench TIMEOUT 300 COST 3)
  endif()
endfunction()
