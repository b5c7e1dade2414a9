#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class Shell;

// The sound settings dialog: whether the voice may speak, the device sounds and their volume.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(Shell& shell);

    // The Settings menu's sounds command; returns whether the voice is now allowed.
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
};

// The About box.
class TAboutbox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutbox(Shell& shell);
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;
};
