/*
 * Declares the voice settings dialog: a voice list and three sliders for pitch, speed and volume,
 * each with its own label, plus two buttons. It works through references to the runtime, speech
 * output, voice selection and settings file given at construction. It reaches its host only
 * through the two callbacks in Shell. The settings are loaded and saved through loadvoicesettings
 * and savevoicesettings, and VoicesubmenuClick is the menu entry point.
 */
#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class Runtime;
class SettingsFile;
class SpeechOutput;
class VoiceSelection;

// The voice settings dialog: a voice from the list, its pitch, speed and volume, all set by ear.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    // Host callbacks, copied into shell_ at construction; either may be empty, as std::function
    // allows.
    struct Shell {
        std::function<void(const std::string&)> showMessage;
        std::function<std::string()> mainTitle; // said when the dialog is cancelled
    };
    TForm4(Runtime& runtime, SpeechOutput& speech, VoiceSelection& voices, SettingsFile& settings,
           Shell shell);

    // The voice menu command.
    void VoicesubmenuClick();
    void loadvoicesettings();
    void savevoicesettings();

    // The widget pointers stay null until the dialog builds its widgets.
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
    bool voicedialogannounced = false;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillList();
    void stop();
    void trackbarChanged(QSlider* slider, int position);
    std::string caption(QLabel* label) const;
    std::string selectedName() const;

    // These are reference members, so the four objects handed to the constructor must outlive the
    // dialog.
    Runtime& runtime_;
    SpeechOutput& speech_;
    VoiceSelection& voices_;
    SettingsFile& settings_;
    Shell shell_;
};
