# Every target's moc runs through lean_moc (cmake/lean_moc.in), which leaves out the compiler's
# own include directories: CMake hands moc all of them, and reading the standard library's
# headers for every class header was half of a clean build's moc time, for the same output.
# /usr/include stays: libraries' headers (QtKeychain's classes) live there.
get_target_property(KARVO_MOC Qt6::moc IMPORTED_LOCATION)
if(NOT KARVO_MOC)
    get_target_property(KARVO_MOC Qt6::moc IMPORTED_LOCATION_RELEASE)
endif()
set(KARVO_MOC_SKIP)
foreach(dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    if(NOT dir STREQUAL "/usr/include")
        string(APPEND KARVO_MOC_SKIP " \"${dir}\"")
    endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/lean_moc.in ${CMAKE_BINARY_DIR}/lean_moc @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

function(karvo_lean_moc dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${CMAKE_BINARY_DIR}/lean_moc)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        karvo_lean_moc(${subdir})
    endforeach()
endfunction()
if(KARVO_MOC)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL karvo_lean_moc ${PROJECT_SOURCE_DIR})
endif()
