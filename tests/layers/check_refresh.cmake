# A refresh button is a RefreshAction (ui/pages/kit/refresh_action.h): it alone knows when a
# page is busy refreshing, shows the spinner in the button's place and keeps the page's throttle,
# so an icon button given the refresh glyph by hand drifts from every other page. Outside
# pages/kit the interface builds none. The sign-in page's retry of the service's settings is
# not a page's refresh (it counts down to its own retry, white on the primary colour) and keeps
# its button. Run with -DROOT=<the source tree>.

file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/app/ui/*.h ${ROOT}/app/ui/*.cpp)
list(FILTER sources EXCLUDE REGEX "^app/ui/pages/kit/")
list(REMOVE_ITEM sources app/ui/pages/login/login_page.cpp)

# The button's constructor or initialiser with the glyph as its first argument, on one line or
# wrapped onto the next (as clang-format wraps a long call).
set(space "[ \t\r\n]*")
set(byHand "IconButton(>?${space}\\(|${space}[{]|${space}[A-Za-z_][A-Za-z0-9_]*${space}[({])${space}Icons::refresh[^A-Za-z0-9_]")

set(count 0)
set(report "")
foreach(rel ${sources})
    file(READ ${ROOT}/${rel} content)
    if(NOT content MATCHES "Icons::refresh")
        continue()
    endif()
    # What a comment says builds nothing.
    string(REGEX REPLACE "//[^\n]*" "" content "${content}")
    string(REGEX MATCHALL "${byHand}" found "${content}")
    foreach(match ${found})
        string(REGEX REPLACE "[ \t\r\n]+" " " match "${match}")
        string(APPEND report "${rel}: a refresh button made by hand: ${match}\n")
        math(EXPR count "${count} + 1")
    endforeach()
endforeach()

if(count GREATER 0)
    message(NOTICE "${report}")
    message(FATAL_ERROR "${count} refresh buttons outside RefreshAction (see above): use ui/pages/kit/refresh_action.h")
endif()
