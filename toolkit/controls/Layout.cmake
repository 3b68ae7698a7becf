# sky_add_layout(<target> <file> <FormClass>)
#
# Builds the layout text <file> into <target> as the built-in layout of
# <FormClass>: the definition of BuiltInLayout<FormClass>(), which the form's
# header declares (see toolkit/controls/LayoutResource.h). Application->
# CreateForm reads it when it makes a <FormClass>, and since it refers to the
# definition, the linker takes it from a static library like any other code.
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
  target_sources(${Target} PRIVATE "${Output}")
  target_link_libraries(${Target} PRIVATE sky_controls)
endfunction()
