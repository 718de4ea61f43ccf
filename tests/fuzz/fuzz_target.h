#pragma once

// A fuzz harness: one reader fed whatever bytes come. Its failure in its own words (a
// KarvoError) is the expected end of damaged input; a crash, a sanitizer's report, any other
// exception or a broken promise (`fuzzExpect`) is a fault.
//
//   KARVO_FUZZ_TARGET(json) { ...use data, size...; return 0; }
//
// Built with KARVO_FUZZ_ENTRY_POINT (the fuzz preset), the harness is libFuzzer's entry point;
// otherwise it is registered under its name, and the corpus replay runs it on every input of
// tests/fuzz/corpus/<name>/.

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

namespace karvo::fuzz {

using Target = int (*)(const uint8_t* data, size_t size);

std::map<std::string, Target>& targets();

struct Registration
{
    Registration(const char* name, Target target) { targets()[name] = target; }
};

// A promise the reader breaks: reported as a fault, with the input that broke it.
class BrokenPromise : public std::logic_error
{
    using std::logic_error::logic_error;
};

inline void fuzzExpect(bool holds, const char* promise)
{
    if (!holds)
        throw BrokenPromise(promise);
}

} // namespace karvo::fuzz

#ifdef KARVO_FUZZ_ENTRY_POINT
#define KARVO_FUZZ_ENTRY(name)                                                                                         \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                                            \
    {                                                                                                                  \
        return karvoFuzz_##name(data, size);                                                                           \
    }
#else
#define KARVO_FUZZ_ENTRY(name)
#endif

#define KARVO_FUZZ_TARGET(name)                                                                                        \
    static int karvoFuzz_##name(const uint8_t* data, size_t size);                                                     \
    static const karvo::fuzz::Registration karvoFuzzRegistration_##name(#name, karvoFuzz_##name);                      \
    KARVO_FUZZ_ENTRY(name)                                                                                             \
    static int karvoFuzz_##name(const uint8_t* data, size_t size)
