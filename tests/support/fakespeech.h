#pragma once
// A selectable voice that speaks instantly: it records texts, tags and resets, so a test hears in order
// what the player would.
#include <string>
#include <vector>

#include "runtime/cp1250.h"
#include "speech/engines.h"

struct InstantVoice : SelectableVoiceEngine {
    std::vector<VoiceInfo> installed{{"Anna", "cs"}, {"Jakub", "cs"}, {"Zuzana", "sk"}};
    std::vector<std::string> texts; // UTF-8
    std::vector<std::string> tags;
    int resets = 0;
    size_t selectedPosition = 99;
    int listings = 0; // how often the voices were listed
    std::vector<VoiceInfo> voices() override {
        ++listings;
        return installed;
    }
    void select(size_t position) override { selectedPosition = position; }
    VoiceAttributes attributes() override {
        return {{true, 80, 450, 175}, {true, 0, 100, 50}, {true, 0, 0xFFFF, 0xFFFF}};
    }
    std::string language;               // as last set
    std::vector<std::string> languages; // of each text, in order
    void setLanguage(const std::string& l) override { language = l; }
    void textData(const std::string& text) override {
        texts.push_back(cp1250::toUtf8(text));
        languages.push_back(language);
        notify(true);
        notify(false);
    }
    void audioReset() override { ++resets; }
    void inject(const std::string& tag) override { tags.push_back(tag); }
};
