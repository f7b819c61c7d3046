# Runs qv-solve --fixture on requests given as the argument and on standard
# input, and qv-solve --model on a model document, and compares the whole
# output and exit code.
# Usage: cmake -DQV_SOLVE=<path of qv-solve> -DWORK=<scratch dir> -DFIXTURES=<test data dir>
#          -P qv_solve_check.cmake

function(check request expected)
  execute_process(COMMAND "${QV_SOLVE}" --fixture "${request}" OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE code)
  if(NOT code EQUAL 0 OR NOT out STREQUAL "${expected}\n")
    message(SEND_ERROR "qv-solve ${request}\n  gave exit ${code}: ${out}${err}\n  wanted: ${expected}")
  endif()
  file(WRITE "${WORK}/qv_solve_request.json" "${request}")
  execute_process(COMMAND "${QV_SOLVE}" --fixture INPUT_FILE "${WORK}/qv_solve_request.json"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
  if(NOT code EQUAL 0 OR NOT out STREQUAL "${expected}\n")
    message(SEND_ERROR "qv-solve < ${request}\n  gave exit ${code}: ${out}${err}\n  wanted: ${expected}")
  endif()
endfunction()

check([=[{"key": "channel_flow", "inputs": {"b": "2 m", "y": "400 mm", "v": 1.5}}]=]
      [=[{"outcome":"SOLVED","message":"","value":1.2000000000000002,"unit":"m^3/s","solved_for":"Q","si":[["b",2.0],["y",0.4],["v",1.5]],"values":[["Q",1.2000000000000002,"m^3/s"],["regime","subcritical",""]],"target":"Q","phrase":"discharge","assumptions":["uniform flow","rectangular section"],"name":"Channel flow","equation":"Q = v*b*y"}]=])
check([=[{"key": "channel_flow", "inputs": {"b": "2 m"}}]=]
      [=[{"outcome":"NEEDS_INPUT","message":"channel_flow needs y, v (flow depth; mean velocity). Example: solve('channel_flow', b='2 m', y='0.4 m', v='1.5 m/s').","value":null,"unit":null}]=])
check("hello" [=[{"outcome":"UNRECOGNIZED_FORMAT","message":"not a JSON request: expected a value at line 1 column 1"}]=])

# --model answers from a model document read at run time.
set(relations "${FIXTURES}/relations_fixture.json")
execute_process(COMMAND "${QV_SOLVE}" --model "${relations}"
                        [=[{"key":"kinetic_energy","inputs":{"m":"3 kg","v":"4 m/s"}}]=]
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
set(expected [=[{"outcome":"SOLVED","message":"","value":24.0,"unit":"J","solved_for":"E","si":[["m",3.0],["v",4.0]],"target":"E","phrase":"kinetic energy","assumptions":["speed well below the speed of light"],"name":"Kinetic energy","equation":"E = m*v^2/2"}]=])
if(NOT code EQUAL 0 OR NOT out STREQUAL "${expected}\n" OR NOT err STREQUAL "")
  message(SEND_ERROR "qv-solve --model gave exit ${code}: ${out}${err}\n  wanted: ${expected}")
endif()

# A file that cannot be read or loaded: one line on standard error, nothing
# on standard output, exit status 2.
file(WRITE "${WORK}/qv_solve_no_relations.json" [=[{"kinds":{}}]=])
foreach(pair "missing.json|cannot read the file" "qv_solve_no_relations.json|no relations")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 reason)
  execute_process(COMMAND "${QV_SOLVE}" --model "${WORK}/${name}" "{}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
  if(NOT code EQUAL 2 OR NOT out STREQUAL "" OR NOT err STREQUAL "qv-solve: ${WORK}/${name}: ${reason}\n")
    message(SEND_ERROR "qv-solve --model ${name} gave exit ${code}: ${out}${err}")
  endif()
endforeach()

# A kind whose "dim" gives an exponent as a number is the document's fault,
# named when the document loads, not met as every mass refused.
file(WRITE "${WORK}/qv_solve_number_dim.json" [=[{"kinds":{"mass":{"dim":[1.5],"unit":"kg"}},"relations":[]}]=])
execute_process(COMMAND "${QV_SOLVE}" --model "${WORK}/qv_solve_number_dim.json" "{}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
set(reason [=[bad dimension of mass: its "dim" [1.5] must list each exponent as a text such as "1", "-2" or "1/2"]=])
if(NOT code EQUAL 2 OR NOT out STREQUAL "" OR NOT err STREQUAL "qv-solve: ${WORK}/qv_solve_number_dim.json: ${reason}\n")
  message(SEND_ERROR "qv-solve --model with a number in a kind's dim gave exit ${code}: ${out}${err}")
endif()
