// The selectable-voice slot on the real eSpeak NG, its audio rendered through OpenAL Soft's loopback device.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <mutex>

#include "qt/eventloop.h"
#include "runtime/cp1250.h"
#include "runtime/zemcommands.h"
#include "speech/espeakengine.h"
#include "speech/speaking.h"
#include "speech/voices.h"

namespace {

constexpr int rate = 44100;

// Renders the device's output as the program waits, in step with the clock as a sound card takes it:
// the engine expects its audio to be played in real time.
class RenderingPump : public EventPump {
public:
    explicit RenderingPump(OpenAlDevice& device) : device_(device) { clock_.start(); }
    std::vector<float> rendered;
    std::function<void()> atEachTurn;
    void processPending() override { QCoreApplication::processEvents(); }
    void waitForEvents() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const int64_t due = clock_.nsecsElapsed() * rate / 1000000000;
        // Time spent outside the waits is not caught up on in one burst.
        played_ = std::max(played_, due - rate / 100);
        if (due > played_) {
            auto block = device_.render(static_cast<int>(due - played_));
            rendered.insert(rendered.end(), block.begin(), block.end());
            played_ = due;
        }
        QCoreApplication::processEvents();
        if (atEachTurn) atEachTurn();
    }
    double seconds() const { return static_cast<double>(rendered.size()) / rate; }
    double loudness(size_t from, size_t to) const {
        double sum = 0;
        for (size_t i = from; i < std::min(to, rendered.size()); ++i)
            sum += rendered[i] * rendered[i];
        return std::sqrt(sum / std::max<size_t>(1, to - from));
    }

private:
    OpenAlDevice& device_;
    QElapsedTimer clock_;
    int64_t played_ = 0;
};

class EspeakTest : public testing::Test {
protected:
    std::unique_ptr<OpenAlDevice> device = OpenAlDevice::openLoopback(rate);
    EspeakEngine engine{postToMainThread, device.get()};
    RenderingPump pump{*device};
    Runtime runtime{{.pump = &pump}};
    SpeechOutput speech{runtime, &engine, nullptr};
    VoiceSelection voices{speech, &engine};

    void SetUp() override {
        speech.setVoiceallowed(true);
        voices.listvoices();
        voices.selectvoice();
    }
};

TEST_F(EspeakTest, TheVoiceListIsEspeaksWithoutMbrolaAndCzechIsChosen) {
    ASSERT_GT(voices.voicelist.size(), 50u);
    EXPECT_EQ(voices.voicelist.at(voices.selected), "Czech");
    for (const auto& voice : engine.voices())
        EXPECT_FALSE(voice.name.empty());
    EXPECT_TRUE(speech.engineready());
    const VoiceTrackBars bars = trackbarsFor(voices.ranges);
    EXPECT_EQ(bars.speed.minimum, 80);
    EXPECT_EQ(bars.speed.maximum, 450);
    EXPECT_EQ(bars.volume.maximum, 255);
}

TEST_F(EspeakTest, SpeakReturnsAfterTheSpeechHasBeenHeard) {
    speech.speak(cp1250::fromUtf8("Karetní hra Kalvo šedesát"));
    EXPECT_FALSE(speech.sapi4speaking());
    // A few words take over a second; they were heard, and the stream is silent afterwards.
    EXPECT_GT(pump.seconds(), 0.8);
    EXPECT_GT(pump.loudness(0, pump.rendered.size()), 0.01);
    auto after = device->render(rate / 10);
    double sum = 0;
    for (float s : after)
        sum += s * s;
    EXPECT_LT(std::sqrt(sum / after.size()), 1e-4);
    // And the wait ended soon after the last sound, not at some later check.
    size_t lastSound = 0;
    for (size_t i = 0; i < pump.rendered.size(); ++i)
        if (std::fabs(pump.rendered[i]) > 1e-3) lastSound = i;
    EXPECT_LT(static_cast<double>(pump.rendered.size() - lastSound) / rate, 0.1);
}

TEST_F(EspeakTest, AStopInTheMiddleEndsTheWaitAndSilencesAtOnce) {
    pump.atEachTurn = [this] {
        if (pump.seconds() >= 0.3 && speech.sapi4speaking()) speech.stopspeech();
    };
    speech.speak(cp1250::fromUtf8(
        "Tohle je velmi dlouhý text, který by trval mnoho sekund, kdyby ho nikdo nezastavil."));
    EXPECT_LT(pump.seconds(), 0.45);
    auto after = device->render(rate / 5);
    double sum = 0;
    for (float s : after)
        sum += s * s;
    EXPECT_LT(std::sqrt(sum / after.size()), 1e-4);
    // The next text speaks normally.
    pump.atEachTurn = nullptr;
    pump.rendered.clear();
    speech.speak("ahoj");
    EXPECT_GT(pump.loudness(0, pump.rendered.size()), 0.01);
}

TEST_F(EspeakTest, TagsChangeTheSpeech) {
    speech.speak(cp1250::fromUtf8("jedna dva tři čtyři"));
    const double normal = pump.seconds();
    voices.applyTag(speedtag(450));
    pump.rendered.clear();
    speech.speak(cp1250::fromUtf8("jedna dva tři čtyři"));
    EXPECT_LT(pump.seconds(), normal * 0.7);
    voices.applyTag(volumetag(0));
    pump.rendered.clear();
    speech.speak(cp1250::fromUtf8("jedna dva"));
    EXPECT_LT(pump.loudness(0, pump.rendered.size()), 1e-3);
}

TEST_F(EspeakTest, AnotherLanguageIsSpokenWholeAndAtThePlayersSpeed) {
    speech.setGameLanguage("en");
    // Markup's own characters in the text are said or skipped, never taken as markup that swallows it.
    speech.speak("one, two & three <four> five");
    const double normal = pump.seconds();
    EXPECT_GT(normal, 1.0);
    EXPECT_GT(pump.loudness(0, pump.rendered.size()), 0.01);
    voices.applyTag(speedtag(450));
    pump.rendered.clear();
    speech.speak("one, two & three <four> five");
    EXPECT_LT(pump.seconds(), normal * 0.7);
    // Back in the chosen voice's own language.
    speech.setGameLanguage("cs");
    pump.rendered.clear();
    speech.speak(cp1250::fromUtf8("jedna dva"));
    EXPECT_GT(pump.loudness(0, pump.rendered.size()), 0.01);
}

TEST_F(EspeakTest, TextsWithNothingToSayStillEnd) {
    speech.speak("   ");
    speech.speak(",");
    EXPECT_FALSE(speech.sapi4speaking());
}

// The engine posts its notifications to the main thread; one still queued when the engine goes must not
// reach into it.
TEST(EspeakEngineLifetime, ANotificationRunAfterTheEngineIsGoneDoesNothing) {
    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    int delivered = 0;
    {
        EspeakEngine engine([&](std::function<void()> call) {
            std::lock_guard lock(mutex);
            posted.push_back(std::move(call));
        });
        engine.setSink([&](bool) { ++delivered; });
        engine.textData("ahoj");
        engine.audioReset();
    }
    ASSERT_FALSE(posted.empty());
    for (auto& call : posted)
        call();
    EXPECT_EQ(delivered, 0);
}

} // namespace
