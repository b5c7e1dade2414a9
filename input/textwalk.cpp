#include "input/textwalk.h"

#include "speech/speaking.h"

std::string wordAt(std::string_view text, size_t position) {
    std::string word;
    for (size_t i = position; i < text.size() && !iswordseparator(text[i]); ++i)
        word += text[i];
    return word;
}
