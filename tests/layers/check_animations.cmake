# Every animation runs on AnimationController's clock, which tests can step and which
# KARVO_ANIMATIONS=off ends at once; Qt's own animation classes run on a clock nobody can
# step, and so does a timer of one's own that ticks at a frame's pace to move something on.
# Only the clock's own code may name them or tick that fast. Run with -DROOT=<the source tree>.

set(globs "")
foreach(folder app packages host tools)
    list(APPEND globs ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
endforeach()
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${globs})

set(clock "^app/ui/widgets/animation_controller\\.(h|cpp)$")
set(qtAnimation "(^|[^A-Za-z0-9_])(Q(Variant|Property|Pause|Abstract)Animation|Q(Parallel|Sequential)AnimationGroup)([^A-Za-z0-9_]|$)")

# A timer given a literal interval under 100 ms (0 is "after this event", not a pace): a hand-made
# frame clock. Only the forms a timer takes: a Tween's start(1, 0) is no interval. A pace kept
# in a named constant passes unseen; the rule catches the way such a clock is usually written.
set(framePace "[ \t]*[1-9][0-9]?(ms)?[ \t]*")
set(frameTimer "(^|[^A-Za-z0-9_])((setInterval|startTimer|singleShot|callLater)\\(${framePace}[,)]|start\\(${framePace}(\\)|,[ \t]*(Qt::|this)))")

set(report "")
foreach(rel ${sources})
    if(rel MATCHES "${clock}")
        continue()
    endif()
    file(STRINGS ${ROOT}/${rel} lines REGEX "Animation|setInterval|start|singleShot|callLater")
    foreach(line ${lines})
        # What a comment says runs nothing.
        string(REGEX REPLACE "//.*$" "" code "${line}")
        if(code MATCHES "^[ \t]*\\*")
            continue()
        endif()
        string(STRIP "${line}" shown)
        if(code MATCHES "${qtAnimation}")
            string(APPEND report "${rel}: runs its own animation outside AnimationController: ${shown}\n")
        elseif(code MATCHES "${frameTimer}")
            string(APPEND report "${rel}: ticks at a frame's pace outside AnimationController: ${shown}\n")
        endif()
    endforeach()
endforeach()

if(report)
    message(NOTICE "${report}")
    message(FATAL_ERROR "an animation is off the one clock (see above)")
endif()
