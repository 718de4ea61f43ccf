# GCC 12 can miscompile a co_await inside a larger expression (a condition, an operand of !,
# && or ?:, a function argument): the awaited temporary may be destroyed twice or not at all.
# Every co_await must be its own statement, the right side of an initialisation or assignment,
# or follow co_return. This rejects the shapes that can be seen on one line; it does not parse
# C++. Run with -DROOT=<the source tree>.

set(globs "")
foreach(folder app packages host standin benchmarks tests tools)
    list(APPEND globs ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
endforeach()
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${globs})

# After an operator or an opening parenthesis ("if (!co_await", "f(co_await", "a && co_await",
# "c ? co_await"), or anywhere inside the parentheses of an if, while or switch.
set(inside "([(!,?|&]|[^:]:|[=!]=)[ \t]*co_await[ \t(]")
set(condition "(^|[^A-Za-z0-9_])(if|while|switch)[ \t]*\\(.*co_await[ \t(]")
# An awaited call followed by an operator: "x = co_await f() && y", "co_return co_await f() == z".
set(operand "co_await[^;]*\\)[ \t]*(&&|\\|\\||\\?|==|!=)")

include(${CMAKE_CURRENT_LIST_DIR}/line_scan.cmake)
list(FILTER sources EXCLUDE REGEX "(^|/)fixtures/")
scan_lines(${ROOT} "${sources}" "co_await" count report inside condition operand)

if(count GREATER 0)
    message(NOTICE "${report}")
    message(FATAL_ERROR
        "${count} co_await inside a larger expression (see above): await into a named local first")
endif()
