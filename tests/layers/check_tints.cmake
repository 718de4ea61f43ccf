# Tints and elevation belong to the theme: the shell, the pages and the views take a translucent
# colour by its name in ui/theme/tints.h and a card's look and shadow from ui/widgets/card_painter.h.
# None picks an opacity by brightness ("dark ? 0.3 : 0.2", "isDark() ? withOpacity(...)") or
# takes the shadow colour to draw a card's shadow by hand (the scheme's shadow made translucent,
# its fallback, a soft shadow in black). This reads lines; it does not parse C++. Run with
# -DROOT=<the source tree>.

file(GLOB_RECURSE sources RELATIVE ${ROOT}
    ${ROOT}/app/ui/pages/*.h ${ROOT}/app/ui/pages/*.cpp ${ROOT}/app/ui/views/*.h ${ROOT}/app/ui/views/*.cpp
    ${ROOT}/app/ui/shell/*.h ${ROOT}/app/ui/shell/*.cpp)

# A choice on the theme's brightness with an opacity in it (a fraction, an opacity call or an
# alpha, in either branch), or inside an opacity call.
set(by_brightness "[dD]ark(\\(\\))?[ \t]*\\?[^;]*([0-9]\\.[0-9]|withOpacity|[Aa]t\\(|opacity[0-9])")
set(in_opacity "(withOpacity|[Aa]t|black|white)\\([^;]*[dD]ark(\\(\\))?[ \t]*\\?")
# The scheme's shadow colour, or its fallback, in a feature; a soft shadow drawn in black.
set(shadow_fallback "\\.shadow\\.isValid\\(\\)")
set(shadow_tint "(withOpacity|tinted)\\([^;]*\\.shadow[,)]")
set(black_shadow "paintSoftShadow\\([^;]*[Bb]lack")

include(${CMAKE_CURRENT_LIST_DIR}/line_scan.cmake)
scan_lines(${ROOT} "${sources}" "[dD]ark|shadow|Shadow" count report
    by_brightness in_opacity shadow_fallback shadow_tint black_shadow)

if(count GREATER 0)
    message(NOTICE "${report}")
    message(FATAL_ERROR "${count} tints or shadows decided outside the theme (see above): "
        "name the tint in ui/theme/tints.h, take the card look or shadow from ui/widgets/card_painter.h")
endif()
