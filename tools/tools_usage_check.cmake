# Every tool answers -h and --help with its usage on standard output and exit
# status 0, never by reading the option as a request or a question; qv-solve
# and qv-figures refuse an option they do not know with the usage on standard
# error and exit status 2.
# Usage: cmake -DTOOLS="<path>;<path>;..." -P tools_usage_check.cmake

foreach(tool IN LISTS TOOLS)
  get_filename_component(name "${tool}" NAME)
  foreach(option -h --help)
    execute_process(COMMAND "${tool}" ${option} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code
                    INPUT_FILE /dev/null)
    if(NOT code EQUAL 0 OR NOT out MATCHES "^usage: ${name} " OR NOT err STREQUAL "")
      message(SEND_ERROR "${name} ${option} gave exit ${code}: ${out}${err}")
    endif()
  endforeach()
  if(name MATCHES "^qv-(solve|figures)$")
    execute_process(COMMAND "${tool}" --modle x.json "{}" OUTPUT_VARIABLE out ERROR_VARIABLE err
                    RESULT_VARIABLE code)
    if(NOT code EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^usage: ${name} ")
      message(SEND_ERROR "${name} --modle gave exit ${code}: ${out}${err}")
    endif()
  endif()
endforeach()
