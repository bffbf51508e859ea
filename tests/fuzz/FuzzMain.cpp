// One libFuzzer program a reader; QIRVO_FUZZ_TARGET names which (tests/fuzz/CMakeLists.txt).
#include "FuzzTargets.h"

#include <cstring>

// Runs one fuzz input through the reader whose name matches QIRVO_FUZZ_TARGET and returns 0, the
// value libFuzzer expects from each run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The static is set on the first call only, so the table is searched once per process.
    static const FuzzTarget* target = [] {
        for (const FuzzTarget& candidate : FuzzTargets())
            if (std::strcmp(candidate.name, QIRVO_FUZZ_TARGET) == 0)
                return &candidate;
        return static_cast<const FuzzTarget*>(nullptr);
    }();
    target->run(data, size);
    return 0;
}
