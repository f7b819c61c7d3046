# Runs qv-ask on questions given as the argument and on standard input and
# compares the whole output and exit code; the solved answer must be what
# qv-solve prints for the same request.
# Usage: cmake -DQV_ASK=<path of qv-ask> -DQV_SOLVE=<path of qv-solve> -DWORK=<scratch dir>
#          -P qv_ask_check.cmake

function(ask question out_var)
  execute_process(COMMAND "${QV_ASK}" "${question}" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
  if(NOT code EQUAL 0 OR NOT err STREQUAL "")
    message(SEND_ERROR "qv-ask ${question}\n  gave exit ${code}: ${out}${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

function(check question expected)
  ask("${question}" out)
  if(NOT out STREQUAL "${expected}\n")
    message(SEND_ERROR "qv-ask ${question}\n  gave: ${out}  wanted: ${expected}")
  endif()
  file(WRITE "${WORK}/qv_ask_question.txt" "${question}")
  execute_process(COMMAND "${QV_ASK}" INPUT_FILE "${WORK}/qv_ask_question.txt"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
  if(NOT code EQUAL 0 OR NOT out STREQUAL "${expected}\n")
    message(SEND_ERROR "qv-ask < ${question}\n  gave exit ${code}: ${out}${err}\n  wanted: ${expected}")
  endif()
endfunction()

set(chezy "Manning n from chezy with Chezy C = 60 m^0.5/s and hydraulic radius = 1.2 m.")
execute_process(COMMAND "${QV_SOLVE}" [=[{"key":"manning_from_chezy","inputs":{"C":60.0,"R":1.2}}]=]
                OUTPUT_VARIABLE solved RESULT_VARIABLE code)
string(STRIP "${solved}" solved)
check("${chezy}"
      "{\"capability\":\"manning_from_chezy\",\"name\":\"Manning's n from a Chezy coefficient\",\"kind\":\"procedure\",\"inputs\":{\"C\":60.0,\"R\":1.2},\"target\":\"n\",\"request\":{\"key\":\"manning_from_chezy\",\"inputs\":{\"C\":60.0,\"R\":1.2},\"target\":null},\"reading\":\"form\",\"outcome\":\"SOLVED\",\"message\":\"Manning's n from a Chezy coefficient.\",\"answer\":${solved}}")
if(NOT solved MATCHES "\"value\":0.0171808886814,")
  message(SEND_ERROR "qv-solve gave ${solved}")
endif()

check("Manning n from chezy with Chezy C = 60 m^0.5/s and hydraulic radius = 1.2 m and colour = 3."
      [=[{"outcome":"UNRECOGNIZED_FORMAT","capability":null,"inputs":{},"target":null,"message":"This documented question is not answered by the package: see the capability's guide for what it computes.","reading":"form"}]=])
check("Manning velocity with hydraulic radius = 0.8 m, slope = 0.0005 and Manning n = 0.5."
      [=[{"outcome":"AMBIGUOUS","capability":null,"inputs":{},"target":null,"message":"This question matches documented questions of different capabilities, or reads its values differently: choose one.","alternatives":[{"capability":"manning_velocity","name":"Manning velocity from hydraulic radius"}],"reading":"form"}]=])

# An empty argument is an empty question, not a reason to read standard input.
execute_process(COMMAND "${QV_ASK}" "" INPUT_FILE "${WORK}/qv_ask_question.txt"
                OUTPUT_VARIABLE out RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT out STREQUAL
   "{\"outcome\":\"UNRECOGNIZED_FORMAT\",\"capability\":null,\"inputs\":{},\"target\":null,\"message\":\"Type a question, e.g. one of the documented examples.\"}\n")
  message(SEND_ERROR "qv-ask \"\" gave exit ${code}: ${out}")
endif()

# QV_ASK_DEBUG=1 writes one line per reading to standard error; the answer
# stays the same.
set(words "A rectangular channel with b = 3 m carries Q = 8 m^3/s. What is its critical depth?")
ask("${words}" plain)
execute_process(COMMAND ${CMAKE_COMMAND} -E env QV_ASK_DEBUG=1 "${QV_ASK}" "${words}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
string(REGEX MATCHALL "\n" lines "${err}")
list(LENGTH lines count)
if(NOT code EQUAL 0 OR NOT out STREQUAL plain OR NOT count EQUAL 8
   OR NOT err MATCHES "^critical_depth_rectangular +score  [0-9.]+ complete true needs \\[\\] unread 0 doubt \\[\\] target Some\\(\"yc\"\\)\n")
  message(SEND_ERROR "QV_ASK_DEBUG=1 qv-ask gave exit ${code}: ${out}${err}")
endif()
if(NOT plain MATCHES "\"outcome\":\"SOLVED\"" OR NOT plain MATCHES "\"value\":0.898302935855,")
  message(SEND_ERROR "qv-ask ${words} gave ${plain}")
endif()
