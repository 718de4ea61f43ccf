#include "fuzz_target.h"

namespace karvo::fuzz {

std::map<std::string, Target>& targets()
{
    static std::map<std::string, Target> all;
    return all;
}

} // namespace karvo::fuzz
