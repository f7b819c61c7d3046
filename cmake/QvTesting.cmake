find_package(GTest REQUIRED)
include(GoogleTest)

# The sanitizer build's tests carry the sanitizers' settings themselves, the
# leak suppressions among them, so that a plain ctest there gives the
# verdict scripts/test gives.
set(QV_TEST_ENVIRONMENT "")
if(QV_SANITIZE)
  set(QV_TEST_ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

# qv_test_environment()
#
# Gives every test that add_test registers in the calling directory, before
# or after the call, the settings above beside its own environment.
function(qv_test_environment)
  cmake_language(DEFER CALL qv_apply_test_environment)
endfunction()

function(qv_apply_test_environment)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(QV_TEST_ENVIRONMENT AND tests)
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT ${QV_TEST_ENVIRONMENT})
  endif()
endfunction()

# qv_discovered_test_environment(<test list>)
#
# The same for the tests gtest_discover_tests finds, named by its TEST_LIST:
# they exist only when CTest runs, and a list cannot pass through the
# discovery's PROPERTIES, so a script that CTest runs after the discovery's
# sets it.
function(qv_discovered_test_environment names)
  if(NOT QV_TEST_ENVIRONMENT)
    return()
  endif()
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${names}_environment.cmake")
  file(WRITE "${script}"
    "foreach(test IN LISTS ${names})\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT \"${QV_TEST_ENVIRONMENT}\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# qv_test_code(<target>...)
#
# Marks the targets as test code, which the test builds compile without
# optimisation (QvCompilerSettings.cmake).
function(qv_test_code)
  set_target_properties(${ARGN} PROPERTIES QV_TEST_CODE ON)
endfunction()

# qv_discover_tests(<target> LABELS <label>... [TOPICS <label>/<topic>...])
#
# Registers the GoogleTest cases of <target> with CTest and labels them by
# area, so that `ctest -L runtime` runs one area. A test suite belongs to an
# area when its name starts with the area's label with a capital first
# letter: suite RuntimeArith has the label "runtime", SolverUnits "solver".
# A topic gives part of an area a second label: with procedures/groundwater,
# suite ProceduresGroundwater has the labels "procedures" and "groundwater".
# Each test is registered once.
function(qv_discover_tests target)
  cmake_parse_arguments(ARG "" "" "LABELS;TOPICS" ${ARGN})
  foreach(label IN LISTS ARG_LABELS)
    qv_capitalized("${label}" area)
    set(excluded "")
    foreach(pair IN LISTS ARG_TOPICS)
      string(REPLACE "/" ";" parts "${pair}")
      list(GET parts 0 topic_area)
      list(GET parts 1 topic)
      if(topic_area STREQUAL label)
        qv_capitalized("${topic}" suite)
        list(APPEND excluded "${area}${suite}*")
        # A list cannot pass through the discovery's PROPERTIES: the second
        # label is added by a script that CTest runs after the discovery's.
        set(names "${target}_${topic}_TESTS")
        gtest_discover_tests(${target}
          TEST_FILTER "${area}${suite}*"
          TEST_LIST ${names}
          PROPERTIES LABELS "${label}"
          DISCOVERY_TIMEOUT 60)
        set(script "${CMAKE_CURRENT_BINARY_DIR}/${names}_labels.cmake")
        file(WRITE "${script}"
          "foreach(test IN LISTS ${names})\n"
          "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${label};${topic}\")\n"
          "endforeach()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
        qv_discovered_test_environment(${names})
      endif()
    endforeach()
    set(filter "${area}*")
    if(excluded)
      list(JOIN excluded ":" negative)
      set(filter "${filter}-${negative}")
    endif()
    set(names "${target}_${label}_TESTS")
    gtest_discover_tests(${target}
      TEST_FILTER "${filter}"
      TEST_LIST ${names}
      PROPERTIES LABELS "${label}"
      DISCOVERY_TIMEOUT 60)
    qv_discovered_test_environment(${names})
  endforeach()
endfunction()

# "groundwater" as "Groundwater".
function(qv_capitalized text out)
  string(SUBSTRING "${text}" 0 1 first)
  string(SUBSTRING "${text}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(${out} "${first}${rest}" PARENT_SCOPE)
endfunction()
