#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The readers of what comes from outside the program, each fed arbitrary bytes: by libFuzzer in
// tests/fuzz (scripts/fuzz.sh), and with the committed seeds by the ordinary suite. A reader may
// refuse an input with QirvoError; anything else (a crash, a hang, undefined behaviour, another
// exception) is a finding.
struct FuzzTarget
{
    const char* name;
    void (*run)(const std::uint8_t* data, std::size_t size);
};

const std::vector<FuzzTarget>& FuzzTargets();
