# Runs qv-search on a few requests and compares its output and exit code.
# Usage: cmake -DQV_SEARCH=<path of qv-search> -DWORK=<scratch dir>
#              -DMODEL=<the assembled model data> -P qv_search_check.cmake

function(check expected_code expected)
  execute_process(COMMAND "${QV_SEARCH}" ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
  if(NOT code EQUAL expected_code OR NOT out STREQUAL "${expected}")
    message(SEND_ERROR "qv-search ${ARGN}\n  gave exit ${code}: ${out}${err}\n  wanted exit ${expected_code}: ${expected}")
  endif()
endfunction()

# An empty argument does not survive ARGN.
execute_process(COMMAND "${QV_SEARCH}" "" OUTPUT_VARIABLE out RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT out STREQUAL "[]\n")
  message(SEND_ERROR "qv-search '' gave exit ${code}: ${out}")
endif()
check(0 "[]\n" --count 0 "energy")
check(2 "" --model missing.json x)
check(2 "" --bogus x)
check(2 "" --count x energy)
check(0 [=[{"tokens":[{"kind":"Word","text":"x","lower":"x","number":null,"after_space":true},{"kind":"Punct","text":"=","lower":"=","number":null,"after_space":false},{"kind":"Number","text":"-5","lower":"-5","number":-5.0,"after_space":false},{"kind":"Punct","text":".","lower":".","number":null,"after_space":false}],"trim":[0,3]}
]=] --tokens -- "x=-5.")
set(energy "Specific energy and alternate depth with discharge = 8 m^3/s, width = 2.5 m and depth = 0.5 m?")
set(energy_matches [=[[{"key":"alternate_depth_rectangular","outcome":"SOLVED","inputs":[["Q",8.0],["b",2.5],["y",0.5]]},{"key":"alternate_depth_rectangular","outcome":"SOLVED","inputs":[["Q",8.0],["b",2.5],["y",0.5]]}]
]=])
check(0 "${energy_matches}" --match "${energy}")
# The model data document read from a file gives the same index.
check(0 "${energy_matches}" --model "${MODEL}" --match "${energy}")
file(WRITE "${WORK}/qv_search_not_a_model.json" "{}")
check(2 "" --model "${WORK}/qv_search_not_a_model.json" energy)
string(REPLACE "8 m^3/s" "8 L/s" litres "${energy}")
check(0 "[]\n" --match -- "${litres}")
