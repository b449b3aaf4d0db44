# Tests and the build without them (SUITE_BUILD_TESTS=OFF, a packager's build)
# --------------------------------------------------------------------------------
# Tests are guarded in one place per folder: a folder's tests, test-only programs,
# fixtures and stand-ins live in its tests/ subfolder, which the folder adds with
#
#   if(SUITE_BUILD_TESTS)
#     add_subdirectory(tests)
#   endif()
#
# and folders that hold nothing but tests are in the guarded list of the top-level
# CMakeLists.txt. Inside tests/ nothing needs a further guard (no if(TARGET <test>)).
# suite_add_test stops the configuration when it is reached without the tests, so a
# test added outside the guard shows at once (.ci/run configures that way).

# Sanitizer runs: one suppression list per sanitizer, in cmake/sanitizers/, for the
# system libraries and Qt's own code (never ours). Every test gets them through its
# environment, so every process a test starts has them too.
set(SUITE_SANITIZER_OPTIONS
  "ASAN_OPTIONS=detect_leaks=1"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/sanitizers/lsan.supp"
  "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/sanitizers/tsan.supp"
  "UBSAN_OPTIONS=print_stacktrace=1")

# The address build's programs keep the system's OpenGL driver loaded to the end, so
# the leak check at their end still sees the driver's data and what it holds from
# there (sanitizers/keep_gl_driver.cpp): every program of the build, those of the
# tests too, gets it from suite_sanitizer_finish. Other builds have none of it.
if(SUITE_SANITIZE STREQUAL "address")
  add_library(keep_gl_driver OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizers/keep_gl_driver.cpp)
  target_link_options(keep_gl_driver INTERFACE -Wl,--export-dynamic-symbol=dlclose)
  target_link_libraries(keep_gl_driver INTERFACE ${CMAKE_DL_LIBS})
endif()

# How CTest runs a test program (see gtest_run.sh): the programs' folder and the output
# folders' root come first.
set(SUITE_TEST_RUNNER ${CMAKE_SOURCE_DIR}/cmake/gtest_run.sh ${CMAKE_BINARY_DIR}/tests
  ${CMAKE_BINARY_DIR}/test-output)

# suite_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [LABELS l ...] [ENV VAR=value ...]
#                [LOCKS resource ...] [SCALED])
# One GoogleTest program; each of its tests becomes a CTest test, listed when the tests run,
# and the whole program, its cases shuffled, one more (<name>.whole).
# The program runs through cmake/gtest_run.sh with QT_QPA_PLATFORM=offscreen, the
# sanitizers' options and the given variables, both when its tests are listed and when
# they run. Each case and each whole run works in an output folder of its own,
# build/test-output/<name>/<case> (or .../whole): its working directory, home, XDG and
# registry folders, a private temporary folder, and the program's own folder (see
# gtest_run.sh). A test writes there, never into a fixed folder of the build tree.
# A test's own sanitizer options (say ASAN_OPTIONS=fast_unwind_on_malloc=0) are added to
# the suite's; a suppression list of its own stops the configuration (the suite's lists
# are the only ones). Tests that name the same lock never run at the same time (e.g. two
# that start a program others find by its process name).
# SCALED: the whole program runs twice more, under each scaling a desktop set to 200 %
# asks of every Qt program (<name>.whole.QT_SCREEN_SCALE_FACTORS=2,
# <name>.whole.QT_SCALE_FACTOR=2): made DPI-aware as the suite's programs are, it
# passes as without. Without the test's word no scaling variable reaches a program.
function(suite_add_test)
  cmake_parse_arguments(T "SCALED" "NAME" "SOURCES;LIBS;LABELS;ENV;LOCKS" ${ARGN})
  if(NOT SUITE_BUILD_TESTS)
    message(FATAL_ERROR "test ${T_NAME} is outside the SUITE_BUILD_TESTS guard "
      "(put it in the folder's tests/, added only with the tests)")
  endif()
  set(sanitizers ${SUITE_SANITIZER_OPTIONS})
  set(env "")
  foreach(entry IN LISTS T_ENV)
    if(entry MATCHES "^((A|L|T|UB)SAN_OPTIONS)=(.*)$")
      set(var ${CMAKE_MATCH_1})
      set(value ${CMAKE_MATCH_3})
      if(value MATCHES "suppressions=")
        message(FATAL_ERROR "${T_NAME}: ${var} names a suppression list of its own; "
          "the suite's lists in cmake/sanitizers/ are the only ones")
      endif()
      list(TRANSFORM sanitizers REPLACE "^(${var}=.*)$" "\\1:${value}")
    else()
      list(APPEND env "${entry}")
    endif()
  endforeach()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set(runner ${SUITE_TEST_RUNNER})
  set_target_properties(${T_NAME} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    CROSSCOMPILING_EMULATOR "${runner};QT_QPA_PLATFORM=offscreen;${sanitizers};${env}")
  set(props TIMEOUT 300)
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if(T_LOCKS)
    list(APPEND props RESOURCE_LOCK "${T_LOCKS}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
  # The whole program once more, its cases shuffled (gtest_run.sh prints the seed): a
  # case that reads what an earlier one left fails here. Same environment, labels and
  # locks as its cases; label "whole" (ctest -LE whole leaves these out). With SCALED,
  # twice more, each under one scaling variable (label "scaled" too).
  set(runs whole)
  if(T_SCALED)
    list(APPEND runs whole.QT_SCREEN_SCALE_FACTORS=2 whole.QT_SCALE_FACTOR=2)
  endif()
  foreach(run IN LISTS runs)
    string(REGEX REPLACE "^whole\\.?" "" scaling "${run}")
    set(labels whole)
    if(NOT scaling STREQUAL "")
      list(APPEND labels scaled)
    endif()
    add_test(NAME ${T_NAME}.${run}
      COMMAND ${runner} --whole=${run} QT_QPA_PLATFORM=offscreen ${sanitizers} ${env} ${scaling}
              $<TARGET_FILE:${T_NAME}>)
    set_tests_properties(${T_NAME}.${run} PROPERTIES
      LABELS "${labels};${T_LABELS}" TIMEOUT 900 SKIP_RETURN_CODE 77)
    if(T_LOCKS)
      set_tests_properties(${T_NAME}.${run} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
    endif()
  endforeach()
endfunction()

# The suite laid out as installed, under build/suite/: one folder per program, each
# with its own config/ (never two programs' config/ in one folder). `./suite run` and
# the process tests start programs from there, and `cmake --install` writes the same
# files, byte for byte, under its prefix (the rules are all in this file).
#
# The suite's shared libraries lie beside each program that loads them, as the Windows
# layout has them, and every program and library finds them through the one run path
# "$ORIGIN" (its own folder), in the build as installed. Not one shared lib/ folder:
# the ink engine takes the parent of its own module's folder as its base folder
# (conf/ihwb.cfu, log/ihwb.log), so each program has its engine beside it to have a
# base folder, a configuration and an engine log of its own; and a program's folder is
# then whole by itself (a test copies one and runs it). The copies cost some disk.
set(SUITE_LAYOUT_DIR ${CMAKE_BINARY_DIR}/suite)
set(SUITE_RUN_PATH "$ORIGIN")

# suite_program(target folder [WITH_CRASH_UPLOADER]): the program is built into
# build/suite/<folder>/ and installed to <prefix>/<folder>/; the suite's shared
# libraries it loads are laid out beside it (suite_layout_finish). A program that
# installs the crash handler (services/crash_dump.h) names WITH_CRASH_UPLOADER: a
# crash's dump is sent by the crash_uploader in the program's own folder, which is
# then laid out there too.
function(suite_program TARGET FOLDER)
  cmake_parse_arguments(P "WITH_CRASH_UPLOADER" "" "" ${ARGN})
  set_target_properties(${TARGET} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${SUITE_LAYOUT_DIR}/${FOLDER}
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "${SUITE_RUN_PATH}")
  install(TARGETS ${TARGET} RUNTIME DESTINATION ${FOLDER})
  set_property(TARGET ${TARGET} PROPERTY SUITE_FOLDER ${FOLDER})
  set_property(GLOBAL APPEND PROPERTY SUITE_PROGRAMS ${TARGET})
  if(P_WITH_CRASH_UPLOADER)
    suite_layout_copy(${TARGET} ${FOLDER} crash_uploader)
  endif()
endfunction()

# suite_layout_copy(program folder source): `source`, the built file of a target (a
# library or a helper program) or a file, copied into build/suite/<folder>/ before
# `program` is built, and installed there; one copy per folder, also when two programs
# share it.
function(suite_layout_copy PROGRAM FOLDER SOURCE)
  set(dir ${SUITE_LAYOUT_DIR}/${FOLDER})
  if(TARGET ${SOURCE})
    set(file $<TARGET_FILE:${SOURCE}>)
    set(name $<TARGET_FILE_NAME:${SOURCE}>)
    set(kind PROGRAMS)
  else()
    set(file ${SOURCE})
    get_filename_component(name ${SOURCE} NAME)
    set(kind FILES)
  endif()
  get_filename_component(id ${SOURCE} NAME)
  string(MAKE_C_IDENTIFIER "${id}_in_${FOLDER}" copy)
  if(NOT TARGET ${copy})
    set(stamp ${CMAKE_BINARY_DIR}/layout-stamps/${copy})
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir} ${CMAKE_BINARY_DIR}/layout-stamps
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${dir}/
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${SOURCE}
      VERBATIM)
    add_custom_target(${copy} ALL DEPENDS ${stamp})
    install(${kind} ${dir}/${name} DESTINATION ${FOLDER})
  endif()
  add_dependencies(${PROGRAM} ${copy})
endfunction()

# suite_layout_files(target dest file ...): copies files into build/suite/<dest>/
# whenever the target is built (only when they changed), and installs them there.
function(suite_layout_files TARGET DEST)
  set(dir ${SUITE_LAYOUT_DIR}/${DEST})
  add_custom_command(TARGET ${TARGET} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ARGN} ${dir}
    VERBATIM)
  install(FILES ${ARGN} DESTINATION ${DEST})
endfunction()

# suite_layout_folder(dest): a folder of build/suite/ that a build step writes whole
# (a program's skin), installed as it is.
function(suite_layout_folder DEST)
  get_filename_component(parent ${DEST} DIRECTORY)
  install(DIRECTORY ${SUITE_LAYOUT_DIR}/${DEST} DESTINATION ${parent})
endfunction()

# suite_library(target HEADERS header ...): a library that programs outside the suite
# load (the presentation add-in's overlay, a drawing host's stroke library), laid out
# as a packager expects it: built into build/suite/lib/ and installed to <prefix>/lib/,
# its interface headers (paths below the target's source folder) into
# build/suite/include/<target>/ and <prefix>/include/<target>/, where they include
# each other as "<target>/<header>". It loads system libraries only and has no run
# path; target <target>_layout lays it out (part of the ordinary build).
function(suite_library TARGET)
  cmake_parse_arguments(L "" "" "HEADERS" ${ARGN})
  set_target_properties(${TARGET} PROPERTIES
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "")
  set(lib_dir ${SUITE_LAYOUT_DIR}/lib)
  set(include_dir ${SUITE_LAYOUT_DIR}/include/${TARGET})
  set(commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${lib_dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${TARGET}> ${lib_dir}/)
  set(headers "")
  foreach(header IN LISTS L_HEADERS)
    get_filename_component(sub ${header} DIRECTORY)
    list(APPEND commands
      COMMAND ${CMAKE_COMMAND} -E make_directory ${include_dir}/${sub}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${include_dir}/${sub})
    list(APPEND headers ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    install(FILES ${include_dir}/${header} DESTINATION include/${TARGET}/${sub})
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/layout-stamps/${TARGET}_layout)
  add_custom_command(OUTPUT ${stamp}
    ${commands}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/layout-stamps
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${TARGET} ${headers}
    VERBATIM)
  add_custom_target(${TARGET}_layout ALL DEPENDS ${stamp})
  install(PROGRAMS ${lib_dir}/$<TARGET_FILE_NAME:${TARGET}> DESTINATION lib)
endfunction()

# The suite's shared libraries that `target` loads: the shared library targets of the
# project among its link libraries, followed through static libraries (their
# interface) and shared ones; imported (system) libraries are left out.
function(suite_loaded_libraries TARGET OUT)
  set(seen "")
  set(found "")
  get_target_property(todo ${TARGET} LINK_LIBRARIES)
  while(todo)
    list(POP_FRONT todo item)
    if(item MATCHES "^\\$<LINK_ONLY:(.*)>$")
      set(item ${CMAKE_MATCH_1})
    endif()
    if(NOT TARGET ${item} OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(imported ${item} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${item} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      list(APPEND found ${item})
      get_target_property(more ${item} LINK_LIBRARIES)
    else()
      get_target_property(more ${item} INTERFACE_LINK_LIBRARIES)
    endif()
    if(more)
      list(APPEND todo ${more})
    endif()
  endwhile()
  set(${OUT} ${found} PARENT_SCOPE)
endfunction()

# Called once at the end of the top-level CMakeLists.txt, when every program is known:
# lays out and installs beside each program the libraries it loads, and the ink
# engine's configuration in the base folder of each program that loads the engine
# (the parent of the program's folder: folioboard/conf/, classbar/conf/, and for the
# writing board, whose program lies in overlayboard/, the suite's top folder).
function(suite_layout_finish)
  get_property(programs GLOBAL PROPERTY SUITE_PROGRAMS)
  set(engine_bases "")
  foreach(program IN LISTS programs)
    get_target_property(folder ${program} SUITE_FOLDER)
    suite_loaded_libraries(${program} libraries)
    foreach(library IN LISTS libraries)
      set_target_properties(${library} PROPERTIES
        BUILD_WITH_INSTALL_RPATH ON
        INSTALL_RPATH "${SUITE_RUN_PATH}")
      suite_layout_copy(${program} ${folder} ${library})
      if(library STREQUAL "inkengine")
        get_filename_component(base ${folder} DIRECTORY)
        if(base STREQUAL "")
          set(base .)
        endif()
        if(NOT base IN_LIST engine_bases)
          list(APPEND engine_bases ${base})
          suite_layout_copy(${program} ${base}/conf ${CMAKE_SOURCE_DIR}/inkengine/conf/ihwb.cfu)
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# The programs (executable targets) defined in folder `dir` and the folders below it.
function(suite_programs_below DIR OUT)
  set(found "")
  get_property(targets DIRECTORY ${DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${DIR} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    suite_programs_below(${folder} more)
    list(APPEND found ${more})
  endforeach()
  set(${OUT} ${found} PARENT_SCOPE)
endfunction()

# Called once at the end of the top-level CMakeLists.txt: in an address build, every
# program of the build keeps the OpenGL driver loaded to the end (keep_gl_driver
# above). The libraries are left alone: a library that programs outside the suite load
# changes nothing of theirs.
function(suite_sanitizer_finish)
  if(NOT TARGET keep_gl_driver)
    return()
  endif()
  suite_programs_below(${CMAKE_SOURCE_DIR} programs)
  foreach(program IN LISTS programs)
    target_link_libraries(${program} PRIVATE keep_gl_driver)
  endforeach()
endfunction()
