#include "shell/qtplatform.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "shell/dialogvoice.h"
// The XKB header names a field "explicit", which C++ reserves.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

namespace {

// A message box over the active window, speaking for itself when there is a voice.
int runMessageBox(QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons,
                  QMessageBox::StandardButton defaultButton, Shell* shell) {
    QWidget* parent = QApplication::activeWindow();
    QMessageBox box(icon, parent ? parent->windowTitle() : QString(), qtext(text), buttons, parent);
    box.setDefaultButton(defaultButton);
    if (shell) new DialogVoice(&box, shell->speech, shell->runtime, *shell);
    return box.exec();
}

} // namespace

void QtMessageBoxes::showMessage(const std::string& text) {
    // Also on the standard error, where a terminal or the desktop's journal keeps it.
    std::fprintf(stderr, "kalvo: %s\n", cp1250::toUtf8(text).c_str());
    runMessageBox(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok, shell_);
}

bool QtMessageBoxes::askYesNo(const std::string& text) {
    std::fprintf(stderr, "kalvo: %s\n", cp1250::toUtf8(text).c_str());
    // Enter answers yes: the one question is whether to leave without saving, and staying cannot save
    // either. Escape stays.
    return runMessageBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                         shell_) == QMessageBox::Yes;
}

void ExitProcess::endProcess(int code) {
    std::_Exit(code);
}

void requestDetectableAutoRepeat() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const auto version =
        xcb_xkb_use_extension_reply(connection, xcb_xkb_use_extension(connection, 1, 0), nullptr);
    const bool supported = version && version->supported;
    free(version);
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    auto* reply =
        supported
            ? xcb_xkb_per_client_flags_reply(
                  connection,
                  xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr)
            : nullptr;
    // A server that refuses sends a release before every repeat: a held key may then act more than once.
    if (!reply || !(reply->value & flag))
        std::fprintf(stderr,
                     "kalvo: the X server cannot report held keys as held; holding a key may repeat it\n");
    free(reply);
}

void wakeForHeldInput() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const auto windows = QGuiApplication::topLevelWindows();
    const auto shown = std::find_if(windows.begin(), windows.end(), [](QWindow* w) { return w->handle(); });
    if (shown == windows.end()) return;
    // Qt reads only 32-bit client messages: one of 8 bits is dropped unseen.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 8;
    message.window = static_cast<xcb_window_t>((*shown)->winId());
    message.type = XCB_ATOM_NONE;
    xcb_send_event(connection, false, message.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

namespace {

constexpr const char* accessibilityBus = "org.a11y.Bus";
constexpr const char* accessibilityBusPath = "/org/a11y/bus";
constexpr const char* accessibilityStatus = "org.a11y.Status";
constexpr const char* screenReaderProperty = "ScreenReaderEnabled";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

// The accessibility bus asked whether the desktop says a screen reader runs.
QDBusMessage askScreenReaderEnabled() {
    QDBusMessage ask =
        QDBusMessage::createMethodCall(accessibilityBus, accessibilityBusPath, propertiesInterface, "Get");
    ask << QString(accessibilityStatus) << QString(screenReaderProperty);
    return ask;
}

} // namespace

bool screenReaderRunning() {
    // Asked without waiting long: a desktop without the bus must not hold up the start.
    constexpr int answerWithinMs = 500;
    const QDBusMessage answer =
        QDBusConnection::sessionBus().call(askScreenReaderEnabled(), QDBus::Block, answerWithinMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return false;
    return answer.arguments().first().value<QDBusVariant>().variant().toBool();
}

ScreenReaderWatch::ScreenReaderWatch(std::function<void(bool)> changed) : changed_(std::move(changed)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(accessibilityBus, accessibilityBusPath, propertiesInterface, "PropertiesChanged", this,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    // Asked without waiting: the answer comes to the event loop whenever the bus gives it.
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(askScreenReaderEnabled()), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (!reply.isError()) changed_(reply.value().variant().toBool());
        call->deleteLater();
    });
}

void ScreenReaderWatch::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                          const QStringList&) {
    if (interface != accessibilityStatus) return;
    const auto value = changed.find(screenReaderProperty);
    if (value != changed.end()) changed_(value->toBool());
}
