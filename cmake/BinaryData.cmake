# orvelle_add_binary_data(<target> <namespace> <files...>)
#
# Embeds each file as a byte array in a generated source, in the layout JUCE's
# resource builder produces: `<namespace>::<name>` and `<name>Size` for every file
# (name = file name with hyphens removed and dots turned into one underscore before
# the extension, e.g. punkdog-shell.png -> punkdogshell_png), plus
# `namedResourceList`, `originalFilenames`, `getNamedResource` and
# `getNamedResourceOriginalFilename`. The generator is a small host program.

add_executable(orvelle_embed_resources "${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cpp")
target_compile_features(orvelle_embed_resources PRIVATE cxx_std_17)

function(orvelle_add_binary_data target namespace)
  set(files ${ARGN})
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_generated")
  set(header "${out_dir}/${namespace}.h")
  set(source "${out_dir}/${namespace}.cpp")
  add_custom_command(
    OUTPUT "${header}" "${source}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_dir}"
    COMMAND orvelle_embed_resources "${namespace}" "${header}" "${source}" ${files}
    DEPENDS orvelle_embed_resources ${files}
    COMMENT "Embedding ${namespace} resources"
    VERBATIM)
  add_library(${target} STATIC "${source}" "${header}")
  target_include_directories(${target} PUBLIC "${out_dir}")
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
