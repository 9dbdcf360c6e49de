# A subsystem folder (windows/, pages/, menus/, services/) takes every folder
# below it that declares an area, so a new area is its folder alone.
function(zelkor_subsystem_areas)
  file(GLOB children CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(child ${children})
    get_filename_component(folder ${child} DIRECTORY)
    add_subdirectory(${folder})
  endforeach()
endfunction()
