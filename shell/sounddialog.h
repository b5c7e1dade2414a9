#pragma once
#include <QDialog>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class Shell;

// The sound settings dialog: whether the voice may speak, the device sounds and their volume.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    // voiceItem: the main menu's voice item, enabled exactly when the voice is allowed; none in tests.
    explicit TForm5(Shell& shell, QAction* voiceItem = nullptr);

    // The Settings menu's sounds command: shows the dialog and, on OK, takes and stores its settings.
    void soundssubmenuClick();
    // Position 0..100 for a volume in hundredths of a decibel, and back.
    static int positionFor(int32_t sndvolume);
    static int32_t volumeFor(int position);

    QCheckBox* voicecheckbox = nullptr;
    QCheckBox* zemlonsoundschk = nullptr;
    QSlider* sndvoltrackbar = nullptr;
    QPushButton* okbitbtn = nullptr;
    QPushButton* cancelbitbtn = nullptr;
    QLabel* sndvolstatic = nullptr;

private:
    Shell& shell_;
    QAction* voiceItem_;
};
