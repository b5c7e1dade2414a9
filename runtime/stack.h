#pragma once
// The translated program's return stack of label numbers.
#include <cstdint>
#include <vector>

// Held in a vector rather than as linked nodes: a long stack must not recurse when it is freed.
struct returnstack {
    std::vector<int32_t> labels;
    bool empty() const { return labels.empty(); }
};

void pushreturn(int32_t label, returnstack& top);
// Fails with a RuntimeError on an empty stack instead of reading past it.
int32_t popreturn(returnstack& top);
void clearstack(returnstack& top);
