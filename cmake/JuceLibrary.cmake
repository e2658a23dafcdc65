# Builds the JUCE 8 modules Orvelle uses into one static library, `orvelle_juce`,
# shared by the app, the tests and the benchmarks. The module sources come from
# scripts/setup (Debian's juce-modules-source, extracted into .deps/juce8); they are
# compiled directly because that package's CMake helpers point at /usr and its
# juceaide needs a newer C library than Debian 12 has.

set(ORVELLE_JUCE_ROOT "${CMAKE_SOURCE_DIR}/.deps/juce8" CACHE PATH "Extracted JUCE 8 packages")
set(JUCE_MODULES_DIR "${ORVELLE_JUCE_ROOT}/usr/share/juce/modules")
if(NOT EXISTS "${JUCE_MODULES_DIR}/juce_core/juce_core.h")
  message(FATAL_ERROR "JUCE 8 modules not found in ${JUCE_MODULES_DIR}; run scripts/setup first")
endif()

set(ORVELLE_JUCE_MODULES
  juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
  juce_audio_basics juce_audio_devices juce_audio_formats juce_dsp)

set(orvelle_juce_sources
  "${JUCE_MODULES_DIR}/juce_core/juce_core.cpp"
  "${JUCE_MODULES_DIR}/juce_core/juce_core_CompilationTime.cpp"
  "${JUCE_MODULES_DIR}/juce_graphics/juce_graphics_Harfbuzz.cpp"
  "${JUCE_MODULES_DIR}/juce_graphics/juce_graphics_Sheenbidi.c")
foreach(module IN LISTS ORVELLE_JUCE_MODULES)
  if(NOT module STREQUAL "juce_core")
    list(APPEND orvelle_juce_sources "${JUCE_MODULES_DIR}/${module}/${module}.cpp")
  endif()
endforeach()

add_library(orvelle_juce STATIC ${orvelle_juce_sources})

find_package(PkgConfig REQUIRED)
pkg_check_modules(ORVELLE_JUCE_DEPS REQUIRED IMPORTED_TARGET freetype2 fontconfig alsa)

set(ORVELLE_JUCE_DEFINITIONS
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_JACK=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_USE_LAME_AUDIO_FORMAT=0
  JUCE_USE_WINDOWS_MEDIA_FORMAT=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
  $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)
foreach(module IN LISTS ORVELLE_JUCE_MODULES)
  list(APPEND ORVELLE_JUCE_DEFINITIONS JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()

# JUCE's assertions (among them every thread contract written as JUCE_ASSERT_MESSAGE_THREAD)
# compile to nothing without a debug build. The sanitizer presets keep them while staying
# optimised: a failed one is written to JUCE's log, which fails the test that hit it (the test
# programs' logger) or the end-to-end script whose program printed it.
option(ORVELLE_JUCE_ASSERTIONS "Keep JUCE's assertions (logged) in an optimised build" OFF)
if(ORVELLE_JUCE_ASSERTIONS OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  list(APPEND ORVELLE_JUCE_DEFINITIONS JUCE_LOG_ASSERTIONS=1)
endif()

target_compile_definitions(orvelle_juce PUBLIC ${ORVELLE_JUCE_DEFINITIONS})
# JUCE's headers are system headers for our warning flags.
target_include_directories(orvelle_juce SYSTEM PUBLIC "${JUCE_MODULES_DIR}")
target_compile_features(orvelle_juce PUBLIC cxx_std_17)
target_compile_options(orvelle_juce PRIVATE -w)
# Memory errors inside JUCE are looked for like everywhere else; undefined behaviour only in
# our own code: the undefined-behaviour checks make JUCE's largest files take five times as
# long to compile (minutes each), and what they would find there is not ours to mend.
if(ORVELLE_SANITIZE MATCHES "undefined")
  target_compile_options(orvelle_juce PRIVATE -fno-sanitize=undefined)
endif()
set_target_properties(orvelle_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(orvelle_juce PUBLIC
  PkgConfig::ORVELLE_JUCE_DEPS png jpeg z X11 Xext pthread dl rt)
