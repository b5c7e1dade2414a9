/*
 * Tests the input dialog: its captions come from the runtime's texts, and askLine returns the
 * typed line in cp1250. Escape does not close the dialog, and the exit button calls the program's
 * exit. Every interaction is queued to run inside the dialog's own modal loop.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "input/inputdialog.h"
#include "runtime/cp1250.h"
#include "runtime/zemcommands.h"
#include "tests/support/fakecommands.h"
#include "tests/support/fakes.h"

namespace {

class InputDialogTest : public testing::Test {
protected:
    FixedTexts texts;
    Runtime runtime{{.texts = &texts}};
    RecordingCommands program;
    TForm2 dialog{runtime, nullptr, nullptr, program};

    // Shows the dialog as INPUT does and acts on it once it is on screen.
    std::optional<std::string> ask(std::function<void()> act) {
        // askLine blocks in a modal loop, so the action is queued with a zero timer and runs
        // inside that loop once the window is exposed. If the dialog is still open afterwards, it
        // is rejected so that askLine returns and the test cannot hang.
        QTimer::singleShot(0, &dialog, [this, act] {
            if (QTest::qWaitForWindowExposed(&dialog)) act();
            if (dialog.isVisible()) dialog.done(QDialog::Rejected);
        });
        return dialog.askLine();
    }
};

TEST_F(InputDialogTest, CaptionsComeFromTheTexts) {
    EXPECT_EQ(dialog.windowTitle(), "text23");
    EXPECT_EQ(dialog.Enterbitbtn->text(), "text7");
    EXPECT_EQ(dialog.exitprogrambtn->text(), "text45");
}

TEST_F(InputDialogTest, EnterConfirmsTheTypedLine) {
    const auto line = ask([this] {
        QTest::keyClicks(dialog.inputedit, "12, ");
        // QTest types only ASCII; a Czech letter arrives as a key event carrying its text.
        for (QChar c : QString("šest")) {
            // A key code of Key_unknown with the character as its text is enough for the edit line
            // to insert the letter.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier);
            QApplication::sendEvent(dialog.inputedit, &press);
            QApplication::sendEvent(dialog.inputedit, &release);
        }
        QTest::keyClick(dialog.inputedit, Qt::Key_Return);
    });
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(cp1250::toUtf8(*line), "12, šest");
}

TEST_F(InputDialogTest, EachInputStartsWithAnEmptyLineAndEscDoesNotClose) {
    // This first input leaves "old" in the edit line, so the second input can show that its line
    // starts empty.
    ask([this] {
        QTest::keyClicks(dialog.inputedit, "old");
        QTest::keyClick(dialog.inputedit, Qt::Key_Return);
    });
    bool stillOpenAfterEsc = false;
    QString textAtStart;
    const auto line = ask([&] {
        textAtStart = dialog.inputedit->text();
        QTest::keyClick(dialog.inputedit, Qt::Key_Escape);
        stillOpenAfterEsc = dialog.isVisible();
    });
    EXPECT_EQ(textAtStart, "");
    EXPECT_TRUE(stillOpenAfterEsc);
    EXPECT_FALSE(line.has_value()); // closed otherwise: no value
}

TEST_F(InputDialogTest, TheExitButtonExits) {
    // The exit button leaves askLine through the program's exit command, which RecordingCommands
    // counts.
    ask([this] { dialog.exitprogrambtn->click(); });
    EXPECT_EQ(program.exits, 1);
}

} // namespace
