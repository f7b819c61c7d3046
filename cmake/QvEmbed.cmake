# qv_embed_file(<target> <symbol> <file>)
#
# Embeds <file> into <target> through a generated assembler source that
# uses .incbin, so large files cost no compile time. The bytes are reachable
# from C++ as
#   extern "C" const unsigned char <symbol>[];
#   extern "C" const unsigned long long <symbol>_size;
# (see qv/embedded.hpp). A trailing NUL follows the data but is not counted.
function(qv_embed_file target symbol file)
  get_filename_component(abs "${file}" ABSOLUTE)
  # A plain .s source: it is not run through the C preprocessor, which would
  # expand a symbol such as `linux` or `unix`.
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.s")
  file(WRITE "${asm}.in"
"    .section .rodata
    .global ${symbol}
    .type ${symbol}, @object
    .balign 16
${symbol}:
    .incbin \"${abs}\"
${symbol}_end:
    .size ${symbol}, ${symbol}_end - ${symbol}
    .byte 0
    .global ${symbol}_size
    .type ${symbol}_size, @object
    .balign 8
${symbol}_size:
    .quad ${symbol}_end - ${symbol}
    .size ${symbol}_size, 8
    .section .note.GNU-stack,\"\",@progbits
")
  configure_file("${asm}.in" "${asm}" COPYONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${abs}")
  # The target's defines and include folders reach this source too; clang
  # would name each as unused by a plain assembler source.
  if(CMAKE_ASM_COMPILER_ID STREQUAL "Clang")
    set_source_files_properties("${asm}" PROPERTIES COMPILE_OPTIONS -Wno-unused-command-line-argument)
  endif()
  target_sources(${target} PRIVATE "${asm}")
endfunction()
