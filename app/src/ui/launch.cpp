/*
 * Builds the application and its window and runs the event loop, returning its exit code. While
 * QApplication is being constructed, a temporary message handler forwards each message to the
 * handler it replaced and collects the others besides debug messages. A fatal failure of the
 * platform set-up then ends the process with one line that gives all of its reasons.
 */
#include "launch.h"

#include "accessibility.h"
#include "theme.h"
#include "window.h"

#include <QApplication>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int icon_sizes[] = {256, 192, 128, 96, 64, 48, 40, 32, 24, 16};

// While the platform application is made, Qt explains a failure in warnings and then
// ends with a fatal message; together they are the reason the launch failed.
QtMessageHandler diagnostics = nullptr;
QStringList launch_messages;

void watch_launch(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    diagnostics(type, context, message);
    if (type == QtDebugMsg) {
        return;
    }
    // Only the first line of each message is kept, trimmed.
    launch_messages << message.section(QLatin1Char('\n'), 0, 0).trimmed();
    // The process ends right after printing, so control never goes back to Qt's own fatal
    // handling.
    if (type == QtFatalMsg) {
        const QByteArray reason = launch_messages.join(QStringLiteral("; ")).toLocal8Bit();
        std::fprintf(stderr, "launch failed: %s\n", reason.constData());
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
}

QIcon program_icon() {
    QIcon icon;
    for (int size : icon_sizes) {
        icon.addFile(QStringLiteral(":/icon/korvel-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace

int launch(int& argc, char** argv, KorvelAppData initial) {
    diagnostics = qInstallMessageHandler(watch_launch);
    QApplication app(argc, argv);
    qInstallMessageHandler(diagnostics);
    launch_messages.clear();

    apply_theme(app);
    install_accessibility();
    QApplication::setWindowIcon(program_icon());
    // The window is declared after app, so it is destroyed before the application.
    KorvelWindow window(std::move(initial));
    window.show();
    return QApplication::exec();
}
