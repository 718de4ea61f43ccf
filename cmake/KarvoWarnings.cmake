# One place for the warning set: every target of ours calls karvo_warnings().
function(karvo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    # In a batched build (KARVO_UNITY_BATCHES) a file's anonymous namespace is in an included
    # file, where GCC warns about every coroutine frame that holds one of its types.
    if(KARVO_UNITY_BATCHES)
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    if(KARVO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
