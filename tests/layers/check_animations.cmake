# Every animation runs on AnimationController's clock, which tests can step and which
# KARVO_ANIMATIONS=off ends at once; Qt's own animation classes run on a clock nobody can
# step. Only the clock's own code may name them. Run with -DROOT=<the source tree>.

set(globs "")
foreach(folder app packages host tools)
    list(APPEND globs ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
endforeach()
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${globs})

set(clock "^app/ui/widgets/animation_controller\\.(h|cpp)$")
set(qtAnimation "(^|[^A-Za-z0-9_])(Q(Variant|Property|Pause|Abstract)Animation|Q(Parallel|Sequential)AnimationGroup)([^A-Za-z0-9_]|$)")

set(report "")
foreach(rel ${sources})
    if(rel MATCHES "${clock}")
        continue()
    endif()
    file(STRINGS ${ROOT}/${rel} lines REGEX "Animation")
    foreach(line ${lines})
        # What a comment says runs nothing.
        string(REGEX REPLACE "//.*$" "" code "${line}")
        if(code MATCHES "^[ \t]*\\*" OR NOT code MATCHES "${qtAnimation}")
            continue()
        endif()
        string(STRIP "${line}" line)
        string(APPEND report "${rel}: runs its own animation outside AnimationController: ${line}\n")
    endforeach()
endforeach()

if(report)
    message(NOTICE "${report}")
    message(FATAL_ERROR "an animation is off the one clock (see above)")
endif()
