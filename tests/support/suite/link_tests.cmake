# After a test program links: bin/tst_x, for each of its tests, a link to the program, which runs
# the test named by the name it runs under.
# cmake -DPROGRAM=<program file> -DTESTS=<tst_a,tst_b,...> -P link_tests.cmake
get_filename_component(dir ${PROGRAM} DIRECTORY)
get_filename_component(name ${PROGRAM} NAME)
string(REPLACE "," ";" TESTS "${TESTS}")
foreach(test ${TESTS})
    file(CREATE_LINK ${name} ${dir}/${test} SYMBOLIC)
endforeach()
