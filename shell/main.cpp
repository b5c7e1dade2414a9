#include <QApplication>

#include "game/zemprog.h"
#include "runtime/qteventpump.h"
#include "shell/languagedialog.h"
#include "shell/mainwindow.h"
#include "shell/qtplatform.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QtMessageBoxes messages;
    ExitProcess process;
    QtEventPump pump;

    ShellEnvironment environment;
    environment.executable = QCoreApplication::applicationFilePath().toStdString();
    environment.messages = &messages;
    environment.process = &process;
    environment.program = zemprog;
    environment.runtimeHooks.pump = &pump;
    Shell shell(std::move(environment));

    TForm1 mainWindow(shell);
    TForm3 environmentDialog(shell);
    mainWindow.attachEnvironmentDialog(&environmentDialog);
    mainWindow.show();
    return application.exec();
}
