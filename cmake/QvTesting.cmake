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

# qv_unity_groups(<target> <groups> [ALONE <source>...])
#
# Compiles the target's sources (a library's or test code) in <groups>
# groups, each a generated source that includes its members: a source
# spends most of its compile time on the headers and templates it shares
# with the others, in a group once. A source joins the group its file name hashes to, so that a
# file added or removed changes one group and leaves the others (and their
# compiler cache entries) as they were. The groups include their members by
# paths relative to the target's folder, so that the compiler cache serves
# every checkout.
#
# The members of a group share one translation unit: a file whose file-local
# names (an anonymous namespace's, a static's) are also those of another
# file in its group does not compile there. ALONE names the sources that
# are compiled on their own for that reason.
function(qv_unity_groups target groups)
  cmake_parse_arguments(ARG "" "" "ALONE" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  set(alone "")
  foreach(source IN LISTS ARG_ALONE)
    get_filename_component(source "${source}" ABSOLUTE)
    list(APPEND alone "${source}")
  endforeach()
  set(kept "")
  set(unknown ${alone})
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE)
    list(REMOVE_ITEM unknown "${path}")
    if(NOT path MATCHES "\\.cpp$" OR path IN_LIST alone)
      list(APPEND kept "${source}")
      continue()
    endif()
    file(RELATIVE_PATH relative "${CMAKE_CURRENT_SOURCE_DIR}" "${path}")
    string(MD5 hash "${relative}")
    string(SUBSTRING "${hash}" 0 6 hash)
    math(EXPR group "0x${hash} % ${groups}")
    string(APPEND members_${group} "#include \"${relative}\"\n")
  endforeach()
  if(unknown)
    message(FATAL_ERROR "qv_unity_groups(${target}): not a source of the target: ${unknown}")
  endif()
  math(EXPR last "${groups} - 1")
  foreach(group RANGE ${last})
    if(NOT DEFINED members_${group})
      continue()
    endif()
    set(unity "${CMAKE_CURRENT_BINARY_DIR}/${target}_group_${group}.cpp")
    # Written through configure_file, which leaves an unchanged file alone.
    file(WRITE "${unity}.in" "${members_${group}}")
    configure_file("${unity}.in" "${unity}" COPYONLY)
    list(APPEND kept "${unity}")
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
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
