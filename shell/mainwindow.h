#pragma once
#include <QMainWindow>

#include <functional>
#include <memory>

#include "game/patience.h"

#include "input/brailledisplay.h"
#include "input/keys.h"
#include "input/windowkeys.h"
#include "runtime/hooks.h"
#include "runtime/sound.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QTimer;
class ScreenBox;
class Shell;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TAboutbox;

// The main window: the virtual screen in a read-only text box, the main menu, and the Start command that
// runs the translated program.
class TForm1 : public QMainWindow, private ScreenObserver, private NoteTimer, private BrailleKeyTarget {
    Q_OBJECT
public:
    // When the sound device is opened (and the braille table and key map read, whose failures are to be
    // heard): in the constructor, or once the window is on the screen, which it then reaches some
    // milliseconds sooner. The program does the latter; tests want everything at once.
    enum class SoundOpening { inConstructor, afterShown };
    explicit TForm1(Shell& shell, SoundOpening soundOpening = SoundOpening::inConstructor);
    ~TForm1() override;

    // The dialogs are created after the main window; the program entry hands them over.
    void attachEnvironmentDialog(TForm3* dialog) { environmentDialog_ = dialog; }
    void attachVoiceDialog(TForm4* dialog) { voiceDialog_ = dialog; }
    void attachSoundDialog(TForm5* dialog) { soundDialog_ = dialog; }
    void attachAboutBox(TAboutbox* box) { aboutBox_ = box; }
    // The keys window (F1), and who holds the game's clock while it is open.
    void attachKeysWindow(TForm6* window, std::function<void(bool held)> holdClock) {
        keysWindow_ = window;
        holdClock_ = std::move(holdClock);
    }

    void StartsubmenuClick();
    void exitsubmenuClick();
    void braillekeyboarditemClick();
    void environmentsubmenuClick();
    void usesapi5submenuClick();
    void screenreaderitemClick();
    void brailledisplayitemClick();
    void verboseitemClick();
    void keysitemClick();
    void patienceitemClick(Patience patience);

    QMenu* Programmenu = nullptr;
    QAction* Startsubmenu = nullptr;
    QAction* exitsubmenu = nullptr;
    QMenu* settingsmenu = nullptr;
    QAction* braillekeyboarditem = nullptr;
    QAction* soundssubmenu = nullptr;
    QAction* Voicesubmenu = nullptr;
    QAction* usesapi5submenu = nullptr;
    QAction* screenreaderitem = nullptr;
    QAction* brailledisplayitem = nullptr;
    QAction* verboseitem = nullptr;
    QAction* environmentsubmenu = nullptr;
    QMenu* patiencemenu = nullptr;
    QAction* patienceitems[3] = {}; // in the order of Patience
    QMenu* helpmenu = nullptr;
    QAction* keysitem = nullptr;
    QAction* aboutsubmenu = nullptr;
    ScreenBox* screenbox = nullptr;      // holds the focus; what a screen reader reads
    QPlainTextEdit* printmemo = nullptr; // the 24×80 screen inside it
    QTimer* Timer = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    // Key preview: the window's key handlers see every key before the screen's text box.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    // Says the welcome; in screen-reader mode it is the screen's text the screen reader finds.
    void welcome();
    void startupSequence(SoundOpening soundOpening);
    void screenChanged() override;
    void setRunItemsEnabled(bool enabled);
    // The screen box's announcing and description follow the screen-reader mode.
    void applyScreenReaderMode();
    // The display shows the screen's line at the printing position, its cursor where the next print goes.
    void showOnBraille();
    void lineUp() override;
    void lineDown() override;
    // code: the game's code of the arrow
    void lineKey(int code);
    // Gives the keys back to the screen at the event loop's next turn, unless a menu is open then: the menu
    // bar left holding them after its menu closed (Esc, Alt alone, F10) would take the game's keys, a
    // letter opening a menu.
    void returnKeysFromMenuBar();
    void route(int) override {}
    void typeChord(const std::string& chord) override;
    void start(int milliseconds) override;
    void stop() override;

    Shell& shell_;
    TForm3* environmentDialog_ = nullptr;
    TForm4* voiceDialog_ = nullptr;
    TForm5* soundDialog_ = nullptr;
    TAboutbox* aboutBox_ = nullptr;
    TForm6* keysWindow_ = nullptr;
    std::function<void(bool)> holdClock_;
    KeyStateTracker keyState_;
    HeldKeyFilter heldKeys_;
    MainWindowKeys keys_;
};
