find_package(GTest REQUIRED)
include(GoogleTest)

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
      endif()
    endforeach()
    set(filter "${area}*")
    if(excluded)
      list(JOIN excluded ":" negative)
      set(filter "${filter}-${negative}")
    endif()
    gtest_discover_tests(${target}
      TEST_FILTER "${filter}"
      PROPERTIES LABELS "${label}"
      DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()

# "groundwater" as "Groundwater".
function(qv_capitalized text out)
  string(SUBSTRING "${text}" 0 1 first)
  string(SUBSTRING "${text}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(${out} "${first}${rest}" PARENT_SCOPE)
endfunction()
