// Stands for one test of a folder program (tests/CMakeLists.txt): it compiles to nothing.
