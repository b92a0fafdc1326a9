# vesper_library(NAME DEPS...): a static library of every .cpp in the current
# source folder (an interface library while the folder has none yet).
function(vesper_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM sources ${VESPER_LIBRARY_EXCLUDE})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# vesper_test(NAME LIBS...): one GoogleTest executable of every .cpp in the
# current test folder; each case becomes its own CTest test. A test program that
# runs one of our tools from build/bin names it with add_dependencies.
function(vesper_test name)
  vesper_test_matching(${name} "*.cpp" ${ARGN})
endfunction()

# vesper_test_matching(NAME PATTERN LIBS...): the same for the files of the folder matching PATTERN.
function(vesper_test_matching name pattern)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE vesper_test_support ${ARGN} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# vesper_tool(NAME LIBS...): a command-line tool of every .cpp in the current tools folder.
function(vesper_tool name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(${name} PRIVATE ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VESPER_TOOLS ${name})
endfunction()
