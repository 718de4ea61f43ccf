# The layer rule: a file includes only its own folder and folders below it, by a path from app/
# or packages/ (never "../"), and the headless core never includes a widgets header. Run with
# -DROOT=<tree holding app/ and packages/>.
#
# Ranks, bottom to top (folders sharing a rank may include each other). Keep in step with the
# layer list in app/CMakeLists.txt.
cmake_policy(SET CMP0057 NEW)
set(rank_l10n 0)
set(rank_enum 1)
set(rank_common 1)
set(rank_platform 3)
set(rank_proxy 3)
set(rank_models 4)
set(rank_database 5)
set(rank_core 6)
set(rank_pipeline 7)
set(rank_service 8)
set(rank_providers 9)
set(rank_controller 10)
set(rank_startup 11)
set(ui_rank 20)
# The interface's foundation is one layer: the theme and its colour helpers, the coroutine guard
# and locale signal, navigation and overlays, and the shared widgets use one another freely.
set(rank_ui/theme 21)
set(rank_ui/common 21)
set(rank_ui/navigation 21)
set(rank_ui/widgets 21)
set(rank_window_ext 21)
# Above it, the kits that features share (the service pages' loader and runner, the stream
# lists of the live views, the local views' shared parts and destinations), then the
# features, one folder each under ui/pages/ and ui/views/, then the shell that puts them
# together.
set(rank_ui/pages/kit 22)
set(rank_ui/views/stream 22)
set(rank_ui/views/kit 22)
set(feature_rank 23)
set(rank_ui/shell 24)
set(rank_ui 24)
set(rank_include 24)

# The rank of a path relative to app/ or packages/ ("ui/widgets/chip.h", "common/json.h"),
# or nothing for a folder outside the layers.
function(layer_rank path out)
    set(result "")
    string(REGEX MATCH "^[^/]+/[^/]+/[^/]+/" three "${path}")
    string(REGEX MATCH "^[^/]+/[^/]+/" two "${path}")
    string(REGEX MATCH "^[^/]+/" one "${path}")
    string(REGEX REPLACE "/$" "" three "${three}")
    string(REGEX REPLACE "/$" "" two "${two}")
    string(REGEX REPLACE "/$" "" one "${one}")
    if(three AND DEFINED rank_${three})
        set(result ${rank_${three}})
    elseif(three AND (two STREQUAL "ui/pages" OR two STREQUAL "ui/views"))
        set(result ${feature_rank})
    elseif(two AND DEFINED rank_${two})
        set(result ${rank_${two}})
    elseif(one AND DEFINED rank_${one})
        set(result ${rank_${one}})
    endif()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The feature folder of a path ("ui/pages/orders"), or nothing outside the features.
function(feature_of path out)
    set(result "")
    if(path MATCHES "^ui/(pages|views)/[^/]+/")
        string(REGEX MATCH "^ui/(pages|views)/[^/]+" result "${path}")
        if(DEFINED rank_${result})
            set(result "")
        endif()
    endif()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE app_files RELATIVE ${ROOT}/app ${ROOT}/app/*.h ${ROOT}/app/*.cpp)
file(GLOB_RECURSE package_files RELATIVE ${ROOT}/packages ${ROOT}/packages/*.h ${ROOT}/packages/*.cpp)

set(bad "")
foreach(kind app packages)
    foreach(rel ${${kind}_files})
        layer_rank("${rel}" own)
        if(own STREQUAL "")
            continue()
        endif()
        set(file ${ROOT}/${kind}/${rel})
        if(own LESS ui_rank)
            file(STRINGS ${file} widgets REGEX
                "^[ \t]*#[ \t]*include[ \t]*[<\"](QtWidgets/|QWidget|QApplication|QDialog|QMainWindow|QSystemTrayIcon|QMessageBox)")
            if(widgets)
                list(APPEND bad "${kind}/${rel}: a widgets header in the headless core: ${widgets}")
            endif()
        endif()
        # Quoted or angled: <models/config.h> is the same header as "models/config.h".
        file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
        foreach(line ${includes})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" target "${line}")
            # A path relative to the including file hides its layer from this check (and still
            # compiles): every include names its folder from app/ or packages/.
            if(target MATCHES "(^|/)\\.\\.?/")
                list(APPEND bad "${kind}/${rel}: includes \"${target}\", a relative path")
                continue()
            endif()
            layer_rank("${target}" theirs)
            if(NOT theirs STREQUAL "" AND theirs GREATER own)
                list(APPEND bad "${kind}/${rel}: includes \"${target}\", which goes up a layer")
            elseif(own EQUAL feature_rank AND theirs EQUAL feature_rank)
                # Features share through a kit or open each other through destinations.
                feature_of("${rel}" mine)
                feature_of("${target}" other)
                if(NOT mine STREQUAL other)
                    list(APPEND bad "${kind}/${rel}: includes \"${target}\", which is another feature")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

if(bad)
    # One unwrapped line per fault, so a reader (and the scratch-tree tests) can match it.
    foreach(line ${bad})
        message(NOTICE "${line}")
    endforeach()
    message(FATAL_ERROR "the layer rule is broken (see above)")
endif()
