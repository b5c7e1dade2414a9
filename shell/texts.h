#pragma once
// The shell's localized texts: every caption, message and spoken word, in Czech, English and Slovak.
#include <string>
#include <vector>

#include "runtime/hooks.h"
#include "runtime/languages.h"

using language::czechbase;
using language::englishbase;
using language::slovakbase;

struct LanguageItem {
    std::string name; // Windows-1250
    int base;
};

class TResourceLocalizer {
public:
    // Text number base + index (Windows-1250, at most 255 characters); the empty text when there is none.
    static std::string loadtext(int base, int index);
    // The languages' own names in the order of their bases; the first base without texts ends the list.
    static void listlanguages(std::vector<LanguageItem>& list);
};

// The language's code as a speech service knows it: "cs", "en", "sk"; Czech for a base without texts.
std::string languagecode(int base);

// The texts of whatever language is current at the moment of asking.
class CurrentLanguageTexts : public Texts {
public:
    explicit CurrentLanguageTexts(const int& languagebase) : languagebase_(languagebase) {}
    std::string text(int index) const override { return TResourceLocalizer::loadtext(languagebase_, index); }

private:
    const int& languagebase_;
};
