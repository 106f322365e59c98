# The JUCE modules are compiled exactly once, into one static library that every layer links
# (a module's interface target drags in the sources of the modules it depends on, so a split
# into several libraries would compile juce_core more than once). Unused modules cost nothing
# at link time: each module is one object file.

set(ORLVANE_JUCE_DEFINITIONS
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_WEB_BROWSER=0
  JUCE_USE_CAMERA=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  # tests pump the message loop with runDispatchLoopUntil; the program never runs a modal loop
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_USE_CURL=$<IF:$<PLATFORM_ID:Windows>,0,1>
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=1)

# JUCE's assertions (debug builds) only print, unless a debugger is attached; finding that out
# reads /proc/self/status each time, which took two thirds of a long fuzzing run's time on
# inputs that JUCE's JSON parser asserts on. tests/fuzz/run-long.sh builds its fuzzers without.
option(ORLVANE_JUCE_ASSERTIONS "Compile JUCE's assertions into a debug build" ON)
if(NOT ORLVANE_JUCE_ASSERTIONS)
  list(APPEND ORLVANE_JUCE_DEFINITIONS JUCE_DISABLE_ASSERTIONS=1)
endif()

function(orlvane_juce_library name)
  cmake_parse_arguments(arg "" "" "MODULES;LINK" ${ARGN})
  add_library(${name} STATIC)
  target_link_libraries(${name}
    PRIVATE ${arg_MODULES}
    PUBLIC ${arg_LINK} juce::juce_recommended_config_flags)
  target_compile_definitions(${name} PUBLIC ${ORLVANE_JUCE_DEFINITIONS}
    INTERFACE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
  target_include_directories(${name} SYSTEM INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # JUCE's own sources are not ours to warn about
  target_compile_options(${name} PRIVATE -w)
endfunction()

orlvane_juce_library(orlvane_juce
  MODULES juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_cryptography
          juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra)

if(ORLVANE_SANITIZE)
  # JUCE 7.0.5's GIF reader copies the two bytes before its block buffer on the first block (an
  # index of -2 into a member array, inside the same object; the bits it reads there are skipped).
  # It is not our code to mend: the bounds check stays on for everything but JUCE.
  target_compile_options(orlvane_juce PRIVATE -fno-sanitize=bounds)
endif()

if(WIN32)
  # Debian's JUCE builds without its bundled zlib, libpng and libjpeg.
  # the script returns at once when its cache is complete
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-deps.sh
    OUTPUT_VARIABLE ORLVANE_DEPS_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE deps_rc)
  if(NOT deps_rc EQUAL 0)
    message(FATAL_ERROR "scripts/build-deps.sh failed")
  endif()
  if(NOT EXISTS ${ORLVANE_DEPS_PREFIX}/shim/jpeglib.h)
    message(FATAL_ERROR "${ORLVANE_DEPS_PREFIX} is incomplete: run scripts/build-deps.sh")
  endif()
  target_include_directories(orlvane_juce BEFORE PRIVATE ${ORLVANE_DEPS_PREFIX}/shim)
  target_include_directories(orlvane_juce PUBLIC ${ORLVANE_DEPS_PREFIX}/include)
  target_link_libraries(orlvane_juce PUBLIC
    ${ORLVANE_DEPS_PREFIX}/lib/libpng16.a ${ORLVANE_DEPS_PREFIX}/lib/libjpeg.a z)
else()
  find_package(ZLIB REQUIRED)
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
  target_link_libraries(orlvane_juce PUBLIC PNG::PNG JPEG::JPEG ZLIB::ZLIB)
endif()
