# Test helpers shared by every tests/<folder>/CMakeLists.txt.
#
#   kagiroku_add_gtest(NAME SOURCES... LIBS ...)
#
# Natively each GoogleTest case becomes its own CTest test. In the Windows build
# the whole executable is one CTest test run under Wine (one Wine start per
# executable instead of one per case).
if(NOT KAGIROKU_TESTS)
  return()
endif()
enable_testing()
include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(KAGIROKU_GTEST_LIBS gtest gmock gtest_main)
else()
  find_package(GTest REQUIRED)
  set(KAGIROKU_GTEST_LIBS GTest::gtest GTest::gmock GTest::gtest_main)
endif()

function(kagiroku_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${KAGIROKU_GTEST_LIBS})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
