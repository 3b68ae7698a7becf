# sky_add_layout(<target> <file> <FormClass>)
#
# Builds the layout text <file> into <target>, registered under <FormClass> and
# the file's name; Application->CreateForm reads it when it makes a <FormClass>.
# The registration runs from a static initialiser, so for a static library the
# generated object is handed to the library's consumers directly (a linker would
# drop it from the archive, since nothing refers to it).
function(sky_add_layout Target File FormClass)
  get_filename_component(Input "${File}" ABSOLUTE)
  get_filename_component(FileName "${File}" NAME)
  set(Output "${CMAKE_CURRENT_BINARY_DIR}/${Target}_${FormClass}_layout.cpp")
  set(Script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LayoutEmbed.cmake")
  add_custom_command(
    OUTPUT "${Output}"
    COMMAND "${CMAKE_COMMAND}" "-DINPUT=${Input}" "-DOUTPUT=${Output}" "-DFORM_CLASS=${FormClass}"
            "-DFILE_NAME=${FileName}" -P "${Script}"
    DEPENDS "${Input}" "${Script}"
    COMMENT "Building in the layout ${FileName} for ${FormClass}"
    VERBATIM)
  get_target_property(Type ${Target} TYPE)
  if(Type STREQUAL "STATIC_LIBRARY")
    set(Objects ${Target}_${FormClass}_layout)
    add_library(${Objects} OBJECT "${Output}")
    target_link_libraries(${Objects} PRIVATE sky_controls)
    target_link_libraries(${Target} INTERFACE ${Objects} "$<TARGET_OBJECTS:${Objects}>")
  else()
    target_sources(${Target} PRIVATE "${Output}")
  endif()
endfunction()
