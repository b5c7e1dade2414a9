#include "input/inputdialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/cp1250.h"
#include "runtime/zemcommands.h"

namespace {
QString widgetText(const std::string& text) { return QString::fromStdString(cp1250::toUtf8(text)); }
} // namespace

TForm2::TForm2(Runtime& runtime, std::function<void()> exitProgram)
    : QDialog(nullptr), runtime_(runtime), exitProgram_(std::move(exitProgram)) {
    setObjectName("TForm2");
    setModal(true);
    inputedit = new QLineEdit(this);
    inputedit->setObjectName("inputedit");
    Enterbitbtn = new QPushButton(this);
    Enterbitbtn->setObjectName("Enterbitbtn");
    Enterbitbtn->setDefault(true);
    Enterbitbtn->setAutoDefault(true);
    exitprogrambtn = new QPushButton(this);
    exitprogrambtn->setObjectName("exitprogrambtn");
    exitprogrambtn->setAutoDefault(false);
    connect(Enterbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(exitprogrambtn, &QPushButton::clicked, this, &TForm2::exitprogrambtnClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Enterbitbtn);
    buttons->addWidget(exitprogrambtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(inputedit);
    layout->addLayout(buttons);
    setTabOrder(inputedit, Enterbitbtn);
    setTabOrder(Enterbitbtn, exitprogrambtn);

    setWindowTitle(widgetText(runtime_.text(23)));
    Enterbitbtn->setText(widgetText(runtime_.text(7)));
    exitprogrambtn->setText(widgetText(runtime_.text(45)));
}

std::optional<std::string> TForm2::askLine() {
    inputedit->clear();
    inputedit->setFocus();
    if (exec() != QDialog::Accepted) return std::nullopt;
    return cp1250::fromUtf8(inputedit->text().toStdString());
}

void TForm2::exitprogrambtnClick() { exitProgram_(); }

void TForm2::keyPressEvent(QKeyEvent* event) {
    // There is no cancel button, and Esc does not close the dialog.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}
