# The sources of the suite's libraries, one list per folder, relative to suite/: one list
# for the main build (suite/CMakeLists.txt) and the fuzz build (fuzz/CMakeLists.txt), so
# that a file moved or added reaches both. The folders, lowest first; each uses only those
# before it.
set(BENCH_SUITE_FOLDERS system results engine reports merge cli)

# The system layer: files, consoles, text, the clock and signals of each system.
set(BENCH_SUITE_SYSTEM_SOURCES
  system/input_file.cpp    # bounded reads of the files the user names
  system/outputs.cpp       # the output files of either command: checked, then written
  system/number_text.cpp   # numbers as text, as printf writes them, faster
  system/unicode_text.cpp) # text as UTF-8: characters, control characters, display width
if(WIN32)
  list(APPEND BENCH_SUITE_SYSTEM_SOURCES system/suite_win32.cpp)
else()
  list(APPEND BENCH_SUITE_SYSTEM_SOURCES system/suite_posix.cpp)
endif()

# Results and statistics: the catalogue of programs, the statistics, a result file read
# back, two results compared.
set(BENCH_SUITE_RESULTS_SOURCES
  results/catalogue.cpp    # kernels, regions, program names, version
  results/stats.cpp        # statistics: pure functions of numbers
  results/processor_model.cpp  # processor models from CPUID
  results/result.cpp       # a result: its figures from its samples, and the list of figures
  results/result_file.cpp  # a result file read back and checked
  results/comparison.cpp)  # two results compared program by program

# The run engine: the machine, the core clock, the run loop through a sampler, progress.
set(BENCH_SUITE_ENGINE_SOURCES
  engine/run_options.cpp   # what a run is asked to do
  engine/machine.cpp       # the machine
  engine/core_clock.cpp    # the core clock from the chain of dependent adds
  engine/picture.cpp       # pictures: differences and PNG files
  engine/png_encoder.c
  engine/run.cpp           # the run's data: schedule, kernel comparisons, the run as a result
  engine/progress.cpp      # progress, the time left and the time budget
  engine/runner.cpp)       # the run loop: references, warm-up, rounds, through a sampler

# Reports: the document and its renderers, the charts, and a run's outputs.
set(BENCH_SUITE_REPORTS_SOURCES
  reports/report_blocks.cpp  # the blocks every output is made of
  reports/document.cpp       # a report's parts and their console, Markdown and HTML renderers
  reports/chart.cpp          # the HTML pages' charts, a run's and merge's
  reports/run_document.cpp   # a run's document: console and Markdown
  reports/run_html.cpp       # a run's HTML page
  reports/run_csv.cpp        # a run's CSV
  reports/result_json.cpp    # a run's result file
  reports/run_outputs.cpp)   # a run: each output option's format

# Merge: many results set side by side, and its views.
set(BENCH_SUITE_MERGE_SOURCES
  merge/merge.cpp            # the merged model
  merge/dot_plot.cpp         # the page's dot plots of many results
  merge/merge_views.cpp)     # its document and outputs

# The command line: options, what both commands share, the run and merge as commands.
set(BENCH_SUITE_CLI_SOURCES
  cli/options.cpp            # the command line of a run
  cli/command.cpp            # what the run and merge share as commands
  cli/run_command.cpp        # the run as a command: its phases from the command line to the outputs
  cli/merge_command.cpp)     # merge as a command

set(BENCH_SUITE_SOURCES)
foreach(folder ${BENCH_SUITE_FOLDERS})
  string(TOUPPER ${folder} upper)
  list(APPEND BENCH_SUITE_SOURCES ${BENCH_SUITE_${upper}_SOURCES})
endforeach()
