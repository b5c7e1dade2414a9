#include "runtime/stack.h"

#include "runtime/errors.h"

void pushreturn(int32_t label, returnstack& top) {
    top.labels.push_back(label);
}

int32_t popreturn(returnstack& top) {
    if (top.labels.empty()) throw RuntimeError("Return stack is empty");
    const int32_t label = top.labels.back();
    top.labels.pop_back();
    return label;
}

void clearstack(returnstack& top) {
    top.labels.clear();
}
