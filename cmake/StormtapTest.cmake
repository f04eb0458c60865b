# Every test runs through tests/support/run-isolated.sh: a fresh home and XDG
# folders of its own below test-homes/ in the build tree, and a fixed locale for
# the program's own texts, whatever the machine and its user hold.
set(STORMTAP_TEST_LAUNCHER sh ${PROJECT_SOURCE_DIR}/tests/support/run-isolated.sh)

# stormtap_add_isolated_test(name command [arguments...]) registers any test
# command that way.
function(stormtap_add_isolated_test name)
  add_test(NAME ${name} COMMAND ${STORMTAP_TEST_LAUNCHER} ${PROJECT_BINARY_DIR}/test-homes/${name} ${ARGN})
endfunction()

# stormtap_add_test(name source...) builds one Qt Test executable that links the
# core library and registers it with CTest. Widgets run on the offscreen platform,
# so GUI tests need no display.
function(stormtap_add_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE stormtap_core Qt6::Test)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  stormtap_add_isolated_test(${name} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FATAL_WARNINGS=0"
    TIMEOUT 120)
endfunction()

# stormtap_test_uses_radarserver(name) gives a test the local radar server
# (tests/support/RadarServer.h): the program built first, its path, and Qt
# Network for the requests that steer it.
function(stormtap_test_uses_radarserver name)
  target_link_libraries(${name} PRIVATE Qt6::Network)
  target_compile_definitions(${name} PRIVATE RADARSERVER_PATH="$<TARGET_FILE:radarserver>")
  add_dependencies(${name} radarserver)
endfunction()
