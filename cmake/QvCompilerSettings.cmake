# One interface target carries the flags every target of the project uses.
# Results are compared to the last of 12 significant digits, so floating
# point must be repeatable: no contraction into fused multiply-add, no
# fast-math, no tuning for the build machine.

find_program(QV_CCACHE ccache)
if(QV_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${QV_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${QV_CCACHE}")
endif()

# lld links a test program three times as fast as the default linker, and
# the builds link many (scripts/install-deps installs it); without it the
# default serves.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QV_HAVE_LLD)
if(QV_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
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
  # Each test is a process of its own, and a position-independent program
  # with the sanitizers' and the fuzzers' tables starts by relocating about
  # a million pointers: the test programs are linked at a fixed address.
  target_link_options(qv_flags INTERFACE ${QV_SANITIZE_FLAGS} -no-pie)
  # With the sanitizers' checks the compilers take twice as long at -O2 as
  # at -O1, the level they are meant for; the build's tests run about as fast.
  target_compile_options(qv_flags INTERFACE $<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<CONFIG:RelWithDebInfo>>:-O1>)
endif()

# The libFuzzer targets (fuzz/) share the sanitizer build: its code carries
# libFuzzer's coverage counters too, so that one compile of the engine serves
# both the tests and the fuzzers. The tests' own code needs none.
if(QV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT QV_SANITIZE)
    message(FATAL_ERROR "QV_FUZZ needs clang (libFuzzer) and QV_SANITIZE=ON")
  endif()
  target_compile_options(qv_flags INTERFACE
    $<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<BOOL:$<TARGET_PROPERTY:QV_TEST_CODE>>>>:-fsanitize=fuzzer-no-link>)
endif()

# The tests' own code, most of the test builds' compile time, is compiled
# without optimisation there: what it tests, the libraries, keeps its level.
# A target marks itself with the property QV_TEST_CODE (qv_test_code()).
target_compile_options(qv_flags INTERFACE
  $<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<CONFIG:RelWithDebInfo>,$<BOOL:$<TARGET_PROPERTY:QV_TEST_CODE>>>:-O0>)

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

# Profile-guided optimisation, in two builds (scripts/common.sh drives them):
# "generate" counts what the code does into QV_PROFILE_DIR while the
# benchmarks run; "use" lays the code out by those counts, so that the
# paths a solve takes sit together and the rest moves aside. Functions the
# training never reached are optimised as usual. The counts' file names are
# taken relative to the build folder, so that two folders can share them.
set(QV_PROFILE "" CACHE STRING "Profile-guided optimisation: generate, use, or empty for none")
set(QV_PROFILE_DIR "" CACHE PATH "Where the training run writes its counts")
if(QV_PROFILE)
  if(NOT QV_PROFILE MATCHES "^(generate|use)$" OR NOT QV_PROFILE_DIR)
    message(FATAL_ERROR "QV_PROFILE must be generate or use, with QV_PROFILE_DIR set")
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "QV_PROFILE takes GCC's profile options")
  endif()
  set(QV_PROFILE_FLAGS -fprofile-${QV_PROFILE}=${QV_PROFILE_DIR} -fprofile-prefix-path=${CMAKE_BINARY_DIR})
  if(QV_PROFILE STREQUAL "generate")
    # The benchmarks start threads of their own.
    list(APPEND QV_PROFILE_FLAGS -fprofile-update=prefer-atomic)
    target_link_options(qv_flags INTERFACE -fprofile-generate=${QV_PROFILE_DIR})
  else()
    # Files the training never compiled have no counts. A source changed
    # since the training has its stale counts ignored, with a warning,
    # rather than failing the build.
    list(APPEND QV_PROFILE_FLAGS -fprofile-partial-training -Wno-missing-profile -Wno-error=coverage-mismatch)
  endif()
  target_compile_options(qv_flags INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:${QV_PROFILE_FLAGS}>)
endif()
