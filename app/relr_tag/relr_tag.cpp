// Stands in for the C library at link time only (it is named libc.so.6 and never shipped): a
// library whose relocations are packed must say that it needs the C library's version
// GLIBC_ABI_DT_RELR, or the loader refuses it, and this linker does not add that itself. A weak
// reference to this function under that version (app/main.cpp) records the need; at run time
// the real C library has the version, and the function is simply not there.
extern "C" void karvo_relr_tag() { }
