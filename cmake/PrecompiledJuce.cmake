# JUCE's module headers take about ten seconds to parse, in every source file that includes
# one; parsed once per build into a precompiled header, a source file then costs what its own
# code costs. `orvelle_capture` makes the header for the program's code, `orvelle_test_support`
# one that adds GoogleTest for the tests; every other target of ours borrows one of them.
#
# A borrowed header must have been made with the same code-generation options; -Winvalid-pch
# (an error under our -Werror) says so when one is not, instead of quietly parsing again.
# (-fpch-preprocess lets ccache keep objects built with the header.)

set(ORVELLE_PRECOMPILED_JUCE_HEADERS
  <juce_core/juce_core.h>
  <juce_events/juce_events.h>
  <juce_data_structures/juce_data_structures.h>
  <juce_graphics/juce_graphics.h>
  <juce_gui_basics/juce_gui_basics.h>
  <juce_audio_basics/juce_audio_basics.h>
  <juce_audio_devices/juce_audio_devices.h>
  <juce_audio_formats/juce_audio_formats.h>
  <juce_dsp/juce_dsp.h>)

# Makes `target`'s own precompiled header: the JUCE modules and any extra headers given.
function(orvelle_make_precompiled_header target)
  target_precompile_headers(${target} PRIVATE ${ORVELLE_PRECOMPILED_JUCE_HEADERS} ${ARGN})
  target_compile_options(${target} PRIVATE -Winvalid-pch -fpch-preprocess)
endfunction()

# Lets `target` use the precompiled header `donor` made.
function(orvelle_borrow_precompiled_header target donor)
  target_precompile_headers(${target} REUSE_FROM ${donor})
  target_compile_options(${target} PRIVATE -Winvalid-pch -fpch-preprocess)
endfunction()
