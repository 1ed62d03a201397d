# vq_add_library(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [GUI_FREE])
# One static library per source folder; includes name their module ("xml/xmlnode.h").
function(vq_add_library name)
  cmake_parse_arguments(A "GUI_FREE" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} OpenMP::OpenMP_CXX PRIVATE ${A_PRIVATE_DEPS})
  if(A_GUI_FREE)
    target_compile_definitions(${name} PRIVATE wxUSE_GUI=0)
  endif()
  vq_warnings(${name})
endfunction()

# A program that calls ChoosePassiveWaiting: its OpenMP threads wait passively from its load,
# and it is not started a second time for that.
function(vq_wait_passively_from_load target)
  target_link_libraries(${target} PRIVATE vq_platform_passive_start)
endfunction()

function(vq_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VQ_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The virtual screen of the GUI tests and GUI benchmark smoke runs.
set(VQ_XVFB_SCREEN "-screen 0 1600x1000x24")

# vq_add_test(<name> SOURCES ... DEPS ... [LABELS ...] [ENVIRONMENT VAR=value ...] [GUI]
#             [TIMEOUT s])
# Unit tests are discovered at test time; GUI test binaries (main from vq_gui_test_main) run
# whole under xvfb-run, one Xvfb at a time.
function(vq_add_test name)
  cmake_parse_arguments(A "GUI" "TIMEOUT" "SOURCES;DEPS;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} vq_test_support GTest::gtest)
  # Both test mains call ChoosePassiveWaiting.
  vq_wait_passively_from_load(${name})
  if(A_GUI)
    target_link_libraries(${name} PRIVATE vq_gui_test_main)
  else()
    target_link_libraries(${name} PRIVATE vq_test_main)
  endif()
  vq_warnings(${name})
  if(A_GUI)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "${VQ_XVFB_SCREEN}" $<TARGET_FILE:${name}>)
    # 77: the program found no display (see tests/support/gui_test_main.cpp). Real windows run
    # alone: event pumping with time limits is not to be starved by a loaded machine.
    set_tests_properties(${name} PROPERTIES LABELS "gui;${A_LABELS}" RUN_SERIAL ON
                         TIMEOUT ${A_TIMEOUT} SKIP_RETURN_CODE 77
                         ENVIRONMENT "VQ_UNDER_XVFB=1;${A_ENVIRONMENT}")
  else()
    if(NOT A_LABELS)
      set(A_LABELS unit)
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT ${A_TIMEOUT})
    # gtest_discover_tests splits list values (two labels, two variables), so these are set
    # once the tests are known.
    set(_props "LABELS [==[${A_LABELS}]==]")
    if(A_ENVIRONMENT)
      string(APPEND _props " ENVIRONMENT [==[${A_ENVIRONMENT}]==]")
    endif()
    set(_post "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
    file(WRITE "${_post}" "foreach(t IN LISTS ${name}_TESTS)\n"
                          "  set_tests_properties(\"\${t}\" PROPERTIES ${_props})\n"
                          "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_post}")
  endif()
endfunction()

# vq_add_bench(<name> SOURCES ... DEPS ... [GUI]): a Google Benchmark program, plus a CTest
# smoke run of one repetition that judges nothing by time (under xvfb-run for GUI benchmarks).
function(vq_add_bench name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;DEPS;SMOKE_ARGS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  vq_warnings(${name})
  if(VQ_BUILD_TESTS AND A_SMOKE_ARGS)
    if(A_GUI)
      add_test(NAME smoke_${name}
               COMMAND xvfb-run -a -s "${VQ_XVFB_SCREEN}" $<TARGET_FILE:${name}> ${A_SMOKE_ARGS})
      set_tests_properties(smoke_${name} PROPERTIES LABELS "bench-smoke;gui" TIMEOUT 600
                           RESOURCE_LOCK xvfb ENVIRONMENT "VQ_UNDER_XVFB=1")
    else()
      add_test(NAME smoke_${name} COMMAND ${name} ${A_SMOKE_ARGS})
      set_tests_properties(smoke_${name} PROPERTIES LABELS bench-smoke TIMEOUT 600)
    endif()
  endif()
endfunction()
