# Runs qv-py on one request and compares its whole output and exit code.
# -DQV_PY=<tool> -DREQUEST=<json> -DEXPECTED=<stdout without the final line feed> -DEXIT_CODE=<n>
execute_process(COMMAND "${QV_PY}" "${REQUEST}" OUTPUT_VARIABLE out RESULT_VARIABLE code)
if(EXIT_CODE EQUAL 0)
  set(want "${EXPECTED}\n")
else()
  set(want "")
endif()
if(NOT code EQUAL EXIT_CODE OR NOT out STREQUAL want)
  message(FATAL_ERROR "qv-py ${REQUEST}\n  gave exit ${code} and: ${out}\n  wanted exit ${EXIT_CODE} and: ${want}")
endif()
