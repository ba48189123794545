# Assembles both 3DNow! kernels for 32-bit and 64-bit x86 and checks their code:
#   - the function starts with FEMMS, and FEMMS comes right before every RET;
#   - the body label is on a 16-byte boundary;
#   - no instruction from the loop head to the end of the function has a memory operand.
# Variables: CC (compiler driver), OBJDUMP, SRC (the kernels folder), OUT (scratch folder).
file(MAKE_DIRECTORY ${OUT})
foreach(bits 32 64)
  foreach(kernel Scalar Packed)
    string(TOLOWER ${kernel} lower)
    set(object ${OUT}/kernel_3dnow_${lower}_${bits}.o)
    execute_process(
      COMMAND ${CC} -m${bits} -c -x assembler-with-cpp -I${SRC}
              ${SRC}/kernel_3dnow_${lower}.S -o ${object}
      RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "Kernel3DNow${kernel} does not assemble for ${bits}-bit x86:\n${err}")
    endif()
    execute_process(COMMAND ${OBJDUMP} -d -M intel --no-show-raw-insn ${object}
                    OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "objdump failed on ${object}")
    endif()
    set(where "Kernel3DNow${kernel}, ${bits}-bit")

    string(REGEX MATCH "<Kernel3DNow${kernel}>:\n *[0-9a-f]+:\t([a-z]+)" _ "${listing}")
    if(NOT CMAKE_MATCH_1 STREQUAL "femms")
      message(FATAL_ERROR "${where}: first instruction is '${CMAKE_MATCH_1}', not femms")
    endif()

    string(REGEX MATCH "([0-9a-f]+) <Kernel3DNow${kernel}_Body>:" _ "${listing}")
    if(NOT CMAKE_MATCH_1)
      message(FATAL_ERROR "${where}: no body label")
    endif()
    math(EXPR misalign "0x${CMAKE_MATCH_1} % 16")
    if(NOT misalign EQUAL 0)
      message(FATAL_ERROR "${where}: body at 0x${CMAKE_MATCH_1}, not on a 16-byte boundary")
    endif()

    # Instructions from the loop head on, one per list item.
    string(REGEX REPLACE ".*<Kernel3DNow${kernel}_Loop>:\n" "" loop "${listing}")
    string(REGEX REPLACE "\n+$" "" loop "${loop}")
    string(REPLACE "\n" ";" lines "${loop}")
    set(previous "")
    set(returns 0)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^ *[0-9a-f]+:\t" "" insn "${line}")
      if(insn MATCHES "\\[|^push|^pop|^call")
        message(FATAL_ERROR "${where}: memory access after the loop head: ${insn}")
      endif()
      if(insn MATCHES "^ret")
        math(EXPR returns "${returns} + 1")
        if(NOT previous MATCHES "^femms")
          message(FATAL_ERROR "${where}: '${previous}' before ret, not femms")
        endif()
      endif()
      set(previous "${insn}")
    endforeach()
    if(returns EQUAL 0)
      message(FATAL_ERROR "${where}: no ret found after the loop head")
    endif()
    message(STATUS "${where}: femms on entry and before ${returns} returns, body aligned, "
                   "no memory operand from the loop head on")
  endforeach()
endforeach()
