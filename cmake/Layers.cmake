# sky_expose(<target> <PUBLIC|INTERFACE|PRIVATE> <folder> [FILES <file>...])
#
# Makes the headers of <folder> (a path from the project's root) includable as
# "<folder>/<file>" by <target> and, unless PRIVATE, by the targets that link
# it, and by nothing else. Every target gets an include root of its own in the
# build tree that holds a link to its folder alone (with FILES: to those files
# alone), so a layer sees exactly the layers it links: graphics cannot include
# the controls, and the controls see the widget-set contract but no widget
# set's internals. A header exposed with FILES names its neighbours by their
# full path, since the link's folder holds nothing else.
function(sky_expose Target Scope Folder)
  cmake_parse_arguments(PARSE_ARGV 3 Arg "" "" "FILES")
  set(Root "${PROJECT_BINARY_DIR}/include/${Target}")
  if(Arg_FILES)
    file(MAKE_DIRECTORY "${Root}/${Folder}")
    foreach(File IN LISTS Arg_FILES)
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${Folder}/${File}" "${Root}/${Folder}/${File}" SYMBOLIC)
    endforeach()
  else()
    get_filename_component(Parent "${Root}/${Folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${Parent}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${Folder}" "${Root}/${Folder}" SYMBOLIC)
  endif()
  target_include_directories(${Target} ${Scope} "${Root}")
endfunction()
