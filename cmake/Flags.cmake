# Warnings on everywhere. -Werror comes from the presets that the tests build, not from the
# `suite` preset of the README's first command: a user's newer compiler must not break the
# build over a new warning.
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra;-Wpedantic;-Wshadow;-Wcast-qual;-Wundef>")

# Every floating-point operation is rounded as it is formed: no contraction into fused
# multiply-adds, no fast-math reassociation.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffp-contract=off;-fno-fast-math>")

# On 32-bit x86 the compiler keeps float and double values in x87 registers; storing every
# assignment rounds each value to its declared precision, as the fitting arithmetic needs.
# C++ keeps the excess precision GCC gave it before GCC 13 made "standard" the default, in
# which a float constant such as 0.001f takes the value of 0.001 in extended precision:
# the same code then gives the same results with every compiler.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$|^x86$")
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffloat-store>"
                      "$<$<COMPILE_LANGUAGE:CXX>:-fexcess-precision=fast>")
endif()

option(BENCH_WERROR "Treat warnings as errors" OFF)
if(BENCH_WERROR)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-Werror>")
endif()
