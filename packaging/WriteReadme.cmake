# Writes the Windows zip's README.TXT once the programs are linked, with the size of every
# file as it is unpacked: each .exe as the zip holds it (a copy stripped with STRIP, as
# cpack strips it), the other texts, and README.TXT itself; then what the files take of a
# 1.44 MB floppy and what they leave for results.
#   cmake -DTEMPLATE=README.TXT.in -DOUTPUT=README.TXT -DVERSION=1.0.0 -DSTRIP=strip
#         -DWORK=DIR "-DPROGRAMS=a.exe;b.exe" "-DTEXTS=LICENSE.TXT" -P WriteReadme.cmake

# A 1.44 MB floppy's data area: 2847 clusters of 512 bytes; a file takes whole clusters.
set(floppy_bytes 1457664)
set(cluster 512)

# 1234567 -> 1,234,567
function(with_commas number out)
  set(text "${number}")
  while(text MATCHES "^([0-9]+)([0-9][0-9][0-9])(.*)$")
    set(text "${CMAKE_MATCH_1},${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# One line of the list: the name, and the size right-aligned at column 46.
function(size_line name size out)
  with_commas(${size} shown)
  string(LENGTH "${name}${shown}" length)
  math(EXPR gap "44 - ${length}")
  string(REPEAT " " ${gap} spaces)
  set(${out} "  ${name}${spaces}${shown} bytes" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${WORK}")
set(names "")
set(sizes "")
foreach(program IN LISTS PROGRAMS)
  get_filename_component(name "${program}" NAME)
  set(stripped "${WORK}/${name}")
  execute_process(COMMAND "${STRIP}" -o "${stripped}" "${program}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${STRIP} could not strip ${program}")
  endif()
  file(SIZE "${stripped}" size)
  list(APPEND names "${name}")
  list(APPEND sizes ${size})
endforeach()
foreach(text IN LISTS TEXTS)
  get_filename_component(name "${text}" NAME)
  file(SIZE "${text}" size)
  list(APPEND names "${name}")
  list(APPEND sizes ${size})
endforeach()
get_filename_component(readme_name "${OUTPUT}" NAME)

# README.TXT's own size is in its list, and its digits move its size: written until the
# size it states is the size it has.
set(readme_size 0)
foreach(attempt RANGE 4)
  set(lines "")
  set(total 0)
  set(on_floppy 0)
  set(every_name ${names} "${readme_name}")
  set(every_size ${sizes} ${readme_size})
  foreach(name size IN ZIP_LISTS every_name every_size)
    math(EXPR total "${total} + ${size}")
    math(EXPR on_floppy "${on_floppy} + (${size} + ${cluster} - 1) / ${cluster} * ${cluster}")
    size_line("${name}" ${size} line)
    list(APPEND lines "${line}")
  endforeach()
  # configure_file puts CR LF at the ends of the template's lines, not inside a value.
  string(JOIN "\r\n" BENCH_FILE_SIZES ${lines})
  math(EXPR free "${floppy_bytes} - ${on_floppy}")
  with_commas(${total} BENCH_FILES_BYTES)
  with_commas(${on_floppy} BENCH_FILES_ON_FLOPPY)
  with_commas(${free} BENCH_FLOPPY_FREE)
  math(EXPR BENCH_FLOPPY_FREE_KB "${free} / 1024")
  set(PROJECT_VERSION "${VERSION}")
  configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY NEWLINE_STYLE CRLF)
  file(SIZE "${OUTPUT}" written)
  if(written EQUAL readme_size)
    return()
  endif()
  set(readme_size ${written})
endforeach()
message(FATAL_ERROR "${OUTPUT}: the size it states does not settle")
