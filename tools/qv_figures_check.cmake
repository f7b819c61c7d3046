# Runs qv-figures on requests of the model data, writes their SVG documents
# and checks each with xmllint when it is installed; a request that is not a
# JSON object ends with exit code 2 and one line on standard error.
# Usage: cmake -DQV_FIGURES=<path> -DWORK=<scratch dir> [-DXMLLINT=<path>] -P qv_figures_check.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(figures request min_count)
  execute_process(COMMAND "${QV_FIGURES}" --svg "${WORK}" "${request}" OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(SEND_ERROR "qv-figures ${request}\n  gave exit ${code}: ${err}")
    return()
  endif()
  string(JSON count LENGTH "${out}")
  if(count LESS min_count OR count GREATER 4)
    message(SEND_ERROR "qv-figures ${request}\n  gave ${count} figures: ${out}")
  endif()
endfunction()

function(refused request)
  execute_process(COMMAND "${QV_FIGURES}" "${request}" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
  string(REGEX MATCHALL "\n" lines "${err}")
  list(LENGTH lines line_count)
  if(NOT code EQUAL 2 OR NOT out STREQUAL "" OR NOT line_count EQUAL 1)
    message(SEND_ERROR "qv-figures ${request}\n  gave exit ${code}: ${out}${err}")
  endif()
endfunction()

figures([=[{"key": "terzaghi_bearing_capacity", "inputs": {"c": "20000 Pa", "gam": "18000 N/m^3", "B": "2 m", "Df": "1.5 m", "Nc": 37.16, "Nq": 22.46, "Ngamma": 19.13, "shape": "square"}}]=] 1)
figures([=[{"key": "stress_below_rectangular_load", "inputs": {"q": "200000 Pa", "B": "2 m", "L": "3 m", "z": "4 m"}}]=] 0)
figures([=[{"key": "hardy_cross_network", "inputs": {"pipes": "1-2, 2-3, 3-4, 4-1, 2-4", "L": [600, 500, 600, 500, 780], "D": [300, 250, 200, 250, 200], "C": [120, 120, 120, 120, 120], "demands": [0, 0.04, 0.05, 0.03]}}]=] 0)
figures([=[{"key": "levelling_rise_and_fall", "inputs": {"readings": [1.525, 2.105, 1.64, 0.985, 2.32], "sights": "BS IS FS BS FS", "RL0": "100 m"}}]=] 0)
figures([=[{"key": "manning_velocity", "inputs": {"R": "0.8 m", "S": 0.0005, "n": 0.015}, "budget": 50}]=] 0)
figures([=[{"key": "no_such_capability"}]=] 0)
refused("not json")
refused("[1, 2]")

file(GLOB documents "${WORK}/*.svg")
if(NOT documents)
  message(SEND_ERROR "qv-figures wrote no SVG document")
endif()
if(XMLLINT)
  foreach(document IN LISTS documents)
    execute_process(COMMAND "${XMLLINT}" --noout "${document}" ERROR_VARIABLE err RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
      message(SEND_ERROR "${document} is not well-formed XML: ${err}")
    endif()
  endforeach()
endif()
