# The sources of the suite's library (everything but main and the timed sampler), relative to
# suite/: one list for the main build (suite/CMakeLists.txt) and the fuzz build
# (fuzz/CMakeLists.txt), so that a file moved or added reaches both.
set(BENCH_SUITE_SOURCES
  catalogue.cpp      # kernels, regions, program names, version
  input_file.cpp     # the system layer: bounded reads of the files the user names
  stats.cpp          # statistics
  machine.cpp        # the machine
  outputs.cpp        # the output files of either command: checked, then written
  command.cpp        # what the run and merge share as commands
  options.cpp        # the command line of a run
  picture.cpp        # difference pictures and PNG files
  png_encoder.c
  result_file.cpp    # result files: reading one back
  comparison.cpp     #   two results compared
  result_json.cpp    #   a run written as one
  run.cpp            # the run's data: schedule, kernel comparisons, the run as a result
  progress.cpp       # progress, the time left and the time budget
  runner.cpp         # the run loop: references, warm-up, rounds, through a sampler
  run_command.cpp    # the run as a command: its phases from the command line to the outputs
  core_clock.cpp     # the core clock from the chain of dependent adds
  unicode_text.cpp   # text as UTF-8: characters, control characters, display width
  report_blocks.cpp  # reporting: the blocks every output is made of
  document.cpp       #   a report's parts and their console, Markdown and HTML renderers
  table.cpp          #   a run: console and Markdown
  run_outputs.cpp    #   a run: each output option's format
  chart.cpp          #   the HTML pages' charts, a run's and merge's
  html.cpp           #   HTML
  csv.cpp            #   CSV
  merge.cpp          # merge: the merged model
  merge_views.cpp)   #   its views
# What differs between the systems.
if(WIN32)
  list(APPEND BENCH_SUITE_SOURCES suite_win32.cpp)
else()
  list(APPEND BENCH_SUITE_SOURCES suite_posix.cpp)
endif()
