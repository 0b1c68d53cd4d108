# bb_library(NAME DIR [DEPS ...]): one static library from every .cpp below src/DIR.
function(bb_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
  # Programs keep their main() under a cli/ folder; it is not part of the library.
  list(FILTER srcs EXCLUDE REGEX "/cli/")
  # A folder without sources yet still makes its library, from a stub that a configure writes only
  # when it is missing or different (a rewrite would relink everything above it).
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(CONFIGURE OUTPUT ${stub} CONTENT "// ${name} has no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# bb_test_suite(DIR [DEPS ...]): one GoogleTest executable from tests/DIR/*.cpp, tests found by CTest.
function(bb_test_suite dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" tname ${dir})
  set(target tests_${tname})
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE botblocks_testsupport ${ARGN} GTest::gtest GTest::gmock)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${HTTPLIB_INCLUDE_DIR})
  target_precompile_headers(${target} REUSE_FROM botblocks_testsupport)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()

# bb_bench(NAME SOURCE [DEPS ...]): one Google Benchmark program.
function(bb_bench name src)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ${ARGN} ${HTTPLIB_LIBRARY} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${HTTPLIB_INCLUDE_DIR})
endfunction()
