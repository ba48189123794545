# Builds and runs the 32-bit kernel check: writes the models' results with the native
# table writer, assembles the kernels' 32-bit forms into a freestanding program and runs
# it on an emulated 32-bit processor with 3DNow!.
# Variables: TABLE (the table writer), CC, SRC (the kernels folder), TESTS (this folder),
# OUT (scratch folder), QEMU (qemu-i386).
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${TABLE} OUTPUT_FILE ${OUT}/expected_table.h RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the table writer failed: ${rc}")
endif()
execute_process(
  COMMAND ${CC} -m32 -O1 -Wall -Wextra -Werror -ffreestanding -nostdlib -static -fno-pic
          -no-pie -I${OUT} -I${SRC} ${TESTS}/kernel_i386_check.c
          -x assembler-with-cpp ${SRC}/kernel_3dnow_scalar.S ${SRC}/kernel_3dnow_packed.S
          -o ${OUT}/kernel_i386_check
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the 32-bit check does not build:\n${err}")
endif()
execute_process(COMMAND ${QEMU} -cpu phenom ${OUT}/kernel_i386_check
                OUTPUT_VARIABLE out ERROR_QUIET RESULT_VARIABLE rc)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the 32-bit kernels disagree with their models or leave the x87 "
                      "unit in use (status ${rc})")
endif()
