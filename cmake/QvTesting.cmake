find_package(GTest REQUIRED)
include(GoogleTest)

# qv_discover_tests(<target> LABELS <label>...)
#
# Registers the GoogleTest cases of <target> with CTest and labels them by
# area, so that `ctest -L runtime` runs one area. A test suite belongs to an
# area when its name starts with the area's label with a capital first
# letter: suite RuntimeArith has the label "runtime", SolverUnits "solver".
function(qv_discover_tests target)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  foreach(label IN LISTS ARG_LABELS)
    string(SUBSTRING "${label}" 0 1 first)
    string(SUBSTRING "${label}" 1 -1 rest)
    string(TOUPPER "${first}" first)
    gtest_discover_tests(${target}
      TEST_FILTER "${first}${rest}*"
      PROPERTIES LABELS "${label}"
      DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()
