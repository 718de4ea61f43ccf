# Icons are named once, in app/ui/theme/icons.h: outside theme/ the interface and the gallery
# name a glyph (Icons::refresh), and the controllers, which cannot see the icons, name what
# the interface shows; none writes a code point (0xE514, "\uE514"), so each icon
# has one name and one meaning in the table. A code point is a number in the private use areas
# (U+E000-U+F8FF, U+F0000 and up); colours and masks are longer or outside them. Run with
# -DROOT=<the source tree>.

file(GLOB_RECURSE sources RELATIVE ${ROOT}
    ${ROOT}/app/ui/*.h ${ROOT}/app/ui/*.cpp ${ROOT}/app/controller/*.h ${ROOT}/app/controller/*.cpp
    ${ROOT}/tools/gallery/*.h ${ROOT}/tools/gallery/*.cpp)

set(hex "[0-9a-fA-F]")
set(private4 "[eE]${hex}${hex}${hex}|[fF][0-8]${hex}${hex}")
set(literal "(^|[^0-9A-Za-z_])0[xX](${private4}|[fF]${hex}${hex}${hex}${hex})([^0-9A-Za-z_]|$)")
set(escape "\\\\(u(${private4})|U000[fF]${hex}${hex}${hex}${hex})")

include(${CMAKE_CURRENT_LIST_DIR}/line_scan.cmake)
list(FILTER sources EXCLUDE REGEX "^app/ui/theme/")
scan_lines(${ROOT} "${sources}" "0[xX]|\\\\[uU]" count report literal escape)

if(count GREATER 0)
    message(NOTICE "${report}")
    message(FATAL_ERROR "${count} raw glyph code points outside theme/ (see above): name them in ui/theme/icons.h")
endif()
