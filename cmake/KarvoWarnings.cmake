# One place for the warning set: every target of ours calls karvo_warnings().
function(karvo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(KARVO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
