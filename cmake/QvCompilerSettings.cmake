# One interface target carries the flags every target of the project uses.
# Results are compared to the last of 12 significant digits, so floating
# point must be repeatable: no contraction into fused multiply-add, no
# fast-math, no tuning for the build machine.

find_program(QV_CCACHE ccache)
if(QV_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${QV_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${QV_CCACHE}")
endif()

add_library(qv_flags INTERFACE)
target_compile_options(qv_flags INTERFACE
  $<$<COMPILE_LANGUAGE:C,CXX>:-ffp-contract=off -fno-fast-math -Wall -Wextra>)
# GCC 12 inlines libstdc++'s string code at -O3 into -Wrestrict false
# positives (a known GCC 12 bug), from any file that joins or assigns texts.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(qv_flags INTERFACE $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CONFIG:Release>>:-Wno-restrict>)
endif()

if(QV_SANITIZE)
  set(QV_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
  target_compile_options(qv_flags INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:${QV_SANITIZE_FLAGS}>)
  target_link_options(qv_flags INTERFACE ${QV_SANITIZE_FLAGS})
endif()

# The test builds need line tables only (sanitizer reports, backtraces):
# full debug information costs a third of the compile time. Full
# information is compressed: two builds with sanitizers otherwise take over
# 12 GB, more than a small machine has free.
option(QV_DEBUG_LINES_ONLY "Debug information: line tables only" OFF)
if(QV_DEBUG_LINES_ONLY)
  target_compile_options(qv_flags INTERFACE $<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<CONFIG:RelWithDebInfo,Debug>>:-g1>)
else()
  target_compile_options(qv_flags INTERFACE $<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<CONFIG:RelWithDebInfo,Debug>>:-gz>)
  target_link_options(qv_flags INTERFACE $<$<CONFIG:RelWithDebInfo,Debug>:-gz>)
endif()
