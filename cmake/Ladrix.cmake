# Small helpers shared by the module folders.

# ladrix_library(NAME [UNITY] SOURCES ... [LIBS ...]): a static library whose headers are reached
# from the repository root, e.g. #include "platform/vb/fixedstring.h". UNITY compiles its sources
# a few at a time in one translation unit, as for test programs: only for libraries whose files
# share no file-local names (a clash is a compile error in a batch).
function(ladrix_library name)
  cmake_parse_arguments(ARG "UNITY" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(ARG_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  endif()
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# ladrix_test(NAME [UNITY] [NO_WHOLE_RUNS] [CPU_SHARE WHOLE [CASE]] [SECONDS S] SOURCES ...
# [LIBS ...]): a GoogleTest program run headless by ctest, each case on its own and (unless
# NO_WHOLE_RUNS) the whole program shuffled, in shards. SECONDS is about how long its longest test
# takes on an idle machine, a whole run or, without them, a case: ctest starts the longest tests first (their
# COST) as long as it has no times of its own from an earlier run, so that a long one does not
# start last and run alone at the end. CPU_SHARE is the percentage of one core that a whole run and a single
# case keep busy (default 100), measured as user + system time over wall time, with some room:
# most paced-line tests wait for the line, and a single case spends much of its time starting the
# program. Given a resource file that offers "cpu" slots (100 stand for a whole core; .ci/run
# offers 80 a core, at least 320), ctest runs tests side by side up to that budget, so a waiting
# test no longer holds a core; without one, ctest ignores it.
# The program's own sources compile with -Og: they drive the program, whose libraries keep the
# build's optimisation, and -Og compiles the test macros in about half the time.
# Test programs live outside the installed tree. UNITY compiles the program's sources a few at a
# time in one translation unit: the Qt and GoogleTest headers, most of a test file's compile time,
# are then parsed once per batch. Only for programs whose files share no file-local names (a batch
# merges their anonymous namespaces, where a file-local name also hides a shared one of that
# name) and whose tests sit in their fixture's namespace (a test outside its fixture's anonymous
# namespace warns in a batch, -Wsubobject-linkage).
set(LADRIX_SHUFFLE_SEED 1 CACHE STRING "First seed of the shuffled whole-program test runs")
set(LADRIX_SHARD_SECONDS 30 CACHE STRING "About how long a shard of a shuffled whole-program run takes on an idle machine")
function(ladrix_test name)
  cmake_parse_arguments(ARG "UNITY;NO_WHOLE_RUNS" "TIMEOUT;SECONDS" "SOURCES;LIBS;CPU_SHARE" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 10)
  endif()
  set(case_cost 0)
  if(ARG_NO_WHOLE_RUNS)
    set(case_cost ${ARG_SECONDS})
  endif()
  if(NOT ARG_CPU_SHARE)
    set(ARG_CPU_SHARE 100)
  endif()
  list(GET ARG_CPU_SHARE 0 whole_share)
  list(GET ARG_CPU_SHARE -1 case_share)
  add_executable(${name} ${ARG_SOURCES})
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${name} PRIVATE -Og)
  endif()
  if(ARG_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  endif()
  target_link_libraries(${name} PRIVATE ladrix_testmain ${ARG_LIBS})
  # Its functions in the dynamic symbol table: the stack a crash prints names them without
  # debug info.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests" ENABLE_EXPORTS ON)
  # A case that skips itself (GTEST_SKIP) counts as skipped, not passed. Only for the single
  # cases: a whole run prints the same line for a case it skipped among cases it ran, and ctest
  # would count the whole run as skipped, failures included.
  # ctest lists each program's cases before its first run after a build; on a few busy cores a
  # listing can take longer than the module's 5 s, which fails the whole ctest.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} COST ${case_cost} ENVIRONMENT QT_QPA_PLATFORM=offscreen
      RESOURCE_GROUPS cpu:${case_share} SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  # The whole program in three shuffled orders (the seeds that follow LADRIX_SHUFFLE_SEED): no case
  # may lean on what another left behind. Each order in shards of the program, one process each,
  # that run side by side, so that no long program's order holds the suite up: about
  # LADRIX_SHARD_SECONDS of an idle machine each. gtest deals the cases to the shards by their
  # place in the program (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX) and shuffles each shard's own;
  # each order has one shard more than the one before, so that cases a shard of one order keeps
  # apart meet in another's. Started before the single cases, being the longest.
  if(ARG_NO_WHOLE_RUNS)
    return()
  endif()
  math(EXPR whole_timeout "${ARG_TIMEOUT} * 6")
  math(EXPR shards "(${ARG_SECONDS} + ${LADRIX_SHARD_SECONDS} - 1) / ${LADRIX_SHARD_SECONDS}")
  foreach(i RANGE 2)
    math(EXPR seed "${LADRIX_SHUFFLE_SEED} + ${i}")
    set(total ${shards})
    if(shards GREATER 1)
      math(EXPR total "${shards} + ${i}")
    endif()
    math(EXPR cost "${ARG_SECONDS} / ${total}")
    math(EXPR last "${total} - 1")
    foreach(shard RANGE ${last})
      if(total EQUAL 1)
        set(test_name ${name}.whole_shuffled.${seed})
      else()
        math(EXPR number "${shard} + 1")
        set(test_name ${name}.shuffled.${seed}.shard${number}of${total})
      endif()
      add_test(NAME ${test_name} COMMAND ${name} --gtest_shuffle --gtest_random_seed=${seed})
      set_tests_properties(${test_name} PROPERTIES
        TIMEOUT ${whole_timeout} COST ${cost} RESOURCE_GROUPS cpu:${whole_share}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${total};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  endforeach()
endfunction()

# ladrix_bench(NAME [CPU_SHARE PERCENT] [SECONDS S] SOURCES ... [LIBS ...]): a Google Benchmark
# program; built with the rest, run by hand (bench/README.md). ctest runs each benchmark once, for
# its shortest time, so that none breaks unnoticed; its figures are not checked. CPU_SHARE and
# SECONDS (that run's) as for ladrix_test.
function(ladrix_bench name)
  cmake_parse_arguments(ARG "" "CPU_SHARE;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_CPU_SHARE)
    set(ARG_CPU_SHARE 100)
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 0)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  add_test(NAME ${name}.once COMMAND ${name} --benchmark_min_time=0 --benchmark_repetitions=1)
  set_tests_properties(${name}.once PROPERTIES LABELS bench TIMEOUT 300 COST ${ARG_SECONDS} ENVIRONMENT QT_QPA_PLATFORM=offscreen
    RESOURCE_GROUPS cpu:${ARG_CPU_SHARE})
endfunction()

# ladrix_forbid_link(TARGET LIB): configuration fails when TARGET links LIB, directly or through
# any library it links. Keeps the layers apart (core without widgets, the sheet window without
# the monitor).
function(_ladrix_links out target)
  set(seen "${${out}}")
  foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libs ${target} ${prop})
    if(NOT libs)
      continue()
    endif()
    foreach(lib IN LISTS libs)
      if(lib MATCHES "^\\$<" OR lib IN_LIST seen OR NOT TARGET ${lib})
        continue()
      endif()
      list(APPEND seen ${lib})
      set(inner "${seen}")
      _ladrix_links(inner ${lib})
      set(seen "${inner}")
    endforeach()
  endforeach()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

function(ladrix_forbid_link target lib)
  set(all "")
  _ladrix_links(all ${target})
  if(lib IN_LIST all)
    message(FATAL_ERROR "${target} must not link ${lib} (layering)")
  endif()
endfunction()
