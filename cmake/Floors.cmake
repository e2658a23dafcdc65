# orvelle_add_floor(<library> <folder> [<folder inside it> ...] [EXCLUDE <source> ...])
#
# A static library of the .cpp files directly in each folder given (paths relative to the
# source root). Its include root, build/floors/<library>, holds one link to the first folder
# under the folder's own path, so `#include "<folder>/X.h"` works there and in every library
# that links this one, while a header of a floor above is not found: an include that reaches
# up a floor fails to compile instead of tangling the floors.
function(orvelle_add_floor library folder)
  cmake_parse_arguments(PARSE_ARGV 2 floor "" "" "EXCLUDE")
  set(sources "")
  foreach(each IN ITEMS ${folder} ${floor_UNPARSED_ARGUMENTS})
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${each}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  foreach(excluded IN LISTS floor_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_SOURCE_DIR}/${excluded}")
  endforeach()
  list(SORT sources)

  set(include_root "${CMAKE_BINARY_DIR}/floors/${library}")
  set(link "${include_root}/${folder}")
  get_filename_component(link_parent "${link}" DIRECTORY)
  file(MAKE_DIRECTORY "${link_parent}")
  if(NOT IS_SYMLINK "${link}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${link}" SYMBOLIC)
  endif()

  add_library(${library} STATIC ${sources})
  target_include_directories(${library} PUBLIC "${include_root}")
  target_compile_options(${library} PRIVATE ${ORVELLE_WARNINGS})
endfunction()
