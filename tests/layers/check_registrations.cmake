# Each feature of the interface (a folder under app/ui/pages/ or app/ui/views/, the kits aside)
# registers its pages in one `<name>_pages.cpp` beside its header, so a reader finds every page
# a feature offers in one place; no other file of the feature ends in `_pages`, and a kit,
# which has no pages of its own, has none. Run with -DROOT=<the source tree>.

file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/app/ui/pages/*_pages.h ${ROOT}/app/ui/pages/*_pages.cpp
    ${ROOT}/app/ui/views/*_pages.h ${ROOT}/app/ui/views/*_pages.cpp)

set(report "")
set(features "")
foreach(rel ${sources})
    if(NOT rel MATCHES "^app/ui/(pages|views)/([^/]+)/(.*_pages)\\.(h|cpp)$")
        string(APPEND report "${rel}: registers pages outside a feature's folder\n")
        continue()
    endif()
    set(feature "app/ui/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
    set(name ${CMAKE_MATCH_3})
    if(feature MATCHES "/(kit|stream)$")
        string(APPEND report "${rel}: registers pages in a kit\n")
        continue()
    endif()
    # A file in a subfolder of the feature counts as the feature's (its name keeps the subfolder).
    string(MAKE_C_IDENTIFIER "${feature}" key)
    list(APPEND features ${feature})
    list(APPEND names_${key} ${name})
endforeach()

list(REMOVE_DUPLICATES features)
foreach(feature ${features})
    string(MAKE_C_IDENTIFIER "${feature}" key)
    list(REMOVE_DUPLICATES names_${key})
    list(LENGTH names_${key} files)
    if(files GREATER 1)
        list(JOIN names_${key} " and " shown)
        string(APPEND report "${feature}: registers its pages in ${files} files, ${shown}\n")
    endif()
endforeach()

if(report)
    message(NOTICE "${report}")
    message(FATAL_ERROR "a feature's pages are registered in more than one file (see above)")
endif()
