# Installs the build into STAGE with the prefix /usr and checks what a Linux desktop and the
# application itself look for: the executable on PATH, the core and the library beside the
# executable, found without the build tree, and the desktop entry and icon under share/.
cmake_policy(SET CMP0057 NEW) # if(IN_LIST)

file(REMOVE_RECURSE ${STAGE})
set(ENV{DESTDIR} ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(root ${STAGE}/usr)
set(app ${root}/lib/karvo)
set(faults)
foreach(file ${app}/Karvo ${app}/KarvoCore ${app}/libApp.so ${root}/share/applications/karvo.desktop
        ${root}/share/icons/hicolor/scalable/apps/karvo.svg)
    if(NOT EXISTS ${file})
        list(APPEND faults "missing ${file}")
    endif()
endforeach()

# Every shared library the build makes for the application (a plug-in loaded on demand too)
# is installed beside it; the test-only ones are not the application's.
file(GLOB built_libraries LIST_DIRECTORIES false ${BUILD_DIR}/lib/*.so)
foreach(library ${built_libraries})
    get_filename_component(name ${library} NAME)
    if(NOT name MATCHES "test" AND NOT EXISTS ${app}/${name})
        list(APPEND faults "${name} is built but not installed beside the application")
    endif()
endforeach()

file(READ_SYMLINK ${root}/bin/karvo link)
if(NOT link STREQUAL "../lib/karvo/Karvo")
    list(APPEND faults "bin/karvo points at '${link}', not ../lib/karvo/Karvo")
endif()

file(STRINGS ${root}/share/applications/karvo.desktop entry)
foreach(line "Exec=/usr/bin/karvo" "Icon=karvo" "Type=Application" "Name=Karvo")
    if(NOT line IN_LIST entry)
        list(APPEND faults "the desktop entry lacks '${line}'")
    endif()
endforeach()

# The installed program finds its library beside itself, not in the build tree.
find_program(READELF readelf)
if(READELF)
    foreach(binary ${app}/Karvo ${app}/libApp.so)
        execute_process(COMMAND ${READELF} -d ${binary} OUTPUT_VARIABLE dynamic)
        string(REGEX MATCH "R(UN)?PATH\\)[^\n]*" path "${dynamic}")
        if(binary MATCHES "Karvo$" AND NOT path MATCHES "\\[\\$ORIGIN\\]")
            list(APPEND faults "${binary} does not look beside itself for its library: ${path}")
        endif()
        if(path MATCHES "${BUILD_DIR}")
            list(APPEND faults "${binary} still looks in the build tree: ${path}")
        endif()
    endforeach()
endif()

if(faults)
    list(JOIN faults "\n" text)
    message(FATAL_ERROR "${text}")
endif()
message(STATUS "install layout fine")
