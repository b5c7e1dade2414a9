/*
 * The voice dialog is a modal window that also serves as the voice selection's view. The selection
 * calls back to refill the list, set the sliders and ask whether the dialog is active.
 * VoicesubmenuClick loads the stored settings, runs the dialog and saves them on accept, and focus
 * changes are spoken when windows are narrated.
 */
#pragma once
#include <QDialog>

#include "runtime/programcommands.h"
#include "speech/voices.h"

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class Runtime;
class SettingsFile;
class SpeechOutput;

// The voice settings dialog: a voice from the list, its pitch, speed and volume, all set by ear.
class TForm4 : public QDialog, private VoiceView {
    Q_OBJECT
public:
    TForm4(Runtime& runtime, SpeechOutput& speech, VoiceSelection& voices, SettingsFile& settings,
           ProgramCommands& program);
    // Clears the selection's view only while that view is still this dialog.
    ~TForm4() override;

    // The voice menu command.
    void VoicesubmenuClick();

    QListWidget* voicelist = nullptr;
    QLabel* voicestatic = nullptr;
    QSlider* pitchtb = nullptr;
    QLabel* pitchstatic = nullptr;
    QSlider* speedtb = nullptr;
    QLabel* speedstatic = nullptr;
    QSlider* volumetb = nullptr;
    QLabel* volumestatic = nullptr;
    QPushButton* vyberhlasbitbtn = nullptr;
    QPushButton* closebitbtn = nullptr;
    // Set on window activation and cleared on close or hide; focus on the list speaks its voice
    // only while this is set.
    bool voicedialogannounced = false;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void announceCurrentVoice();
    void voicesChanged() override;
    void trackbarsChanged(const VoiceTrackBars& bars) override;
    void positionChanged(TrackBar attribute, int position) override;
    bool dialogActive() const override { return isActiveWindow(); }

    void stop();
    QSlider* slider(TrackBar attribute) const;
    std::string caption(QLabel* label) const;

    bool listStale_ = false; // the voices changed while the dialog was hidden
    Runtime& runtime_;
    SpeechOutput& speech_;
    VoiceSelection& voices_;
    SettingsFile& settings_;
    ProgramCommands& program_;
};
