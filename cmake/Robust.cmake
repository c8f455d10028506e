# The robustness tests of tests/robust/: each file <kind>_test.cpp is its own
# program whose tests carry the CTest label <kind> (soak, crash, load,
# secrets), so that they can be run or left out together. They drive the
# real ddhost (and ddhost serve) as processes; under DDHOST_SHORT=1 (the
# sanitizer build) they run their short setting.
file(GLOB ROBUST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/robust/support/*.cpp)
file(GLOB ROBUST_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/robust/*_test.cpp)
foreach(test_file ${ROBUST_TESTS})
  get_filename_component(kind ${test_file} NAME_WE)
  string(REGEX REPLACE "_test$" "" kind ${kind})
  add_executable(robust_${kind} ${test_file} ${ROBUST_SUPPORT}
    ${CMAKE_SOURCE_DIR}/tests/support/fixture.cpp ${CMAKE_SOURCE_DIR}/tests/support/process.cpp)
  target_link_libraries(robust_${kind} PRIVATE ddhost_core GTest::gtest GTest::gtest_main util)
  target_include_directories(robust_${kind} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(robust_${kind} PRIVATE
    QUENDAL_MODULE_PATH="${CMAKE_BINARY_DIR}/lib/DDCQMV_HF3A90401.so"
    DDHOST_PATH="${CMAKE_BINARY_DIR}/bin/ddhost"
    QUENDAL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(robust_${kind} DDCQMV_HF3A90401 ddhost)
  gtest_discover_tests(robust_${kind} TEST_PREFIX "${kind}." DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${kind} TIMEOUT 900)
endforeach()
