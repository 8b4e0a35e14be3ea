#include "diagnostics.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

#ifdef _WIN32
#include "windows_console.h"
#endif

namespace {

struct Level {
    std::string_view name;
    std::string_view colour;
};

Level level_of(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return {"DEBUG", "\x1b[34m"};
    case QtInfoMsg:
        return {" INFO", "\x1b[32m"};
    case QtWarningMsg:
        return {" WARN", "\x1b[33m"};
    case QtCriticalMsg:
        return {"ERROR", "\x1b[31m"};
    case QtFatalMsg:
        break;
    }
    return {"FATAL", "\x1b[1;31m"};
}

// Qt drops its own debug messages unless told otherwise. These categories say, once at
// start, how the window system was set up (the platform plugin, the screens), which is
// what a failed or odd launch needs; the chatty ones (events, fonts, plugin scans, the
// accessibility cache) stay off. Qt applies QT_LOGGING_RULES and QT_LOGGING_CONF after
// these rules, so what the user sets there wins.
constexpr char debug_rules[] = "qt.qpa.plugin.debug=true\nqt.qpa.screen.debug=true";

std::mutex output_mutex;
bool coloured = false;

void write_line(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    std::string line = diagnostics_line(type, context, message, coloured);
    line += '\n';
    std::lock_guard lock(output_mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

std::string diagnostics_line(QtMsgType type, const QMessageLogContext& context, const QString& message,
                             bool colour) {
    const Level level = level_of(type);
    std::string line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
    line += ' ';
    if (colour) {
        line += level.colour;
        line += level.name;
        line += "\x1b[0m";
    } else {
        line += level.name;
    }
    line += ' ';
    if (context.category != nullptr && std::string_view(context.category) != "default") {
        line += context.category;
        line += ": ";
    }
    QString text = message;
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    line += text.toStdString();
    return line;
}

bool diagnostics_coloured() {
    const char* no_color = std::getenv("NO_COLOR");
    return no_color == nullptr || *no_color == '\0';
}

void install_console_diagnostics() {
#ifdef _WIN32
    const bool console_shows_colour = attach_parent_console();
#else
    const bool console_shows_colour = true;
#endif
    coloured = console_shows_colour && diagnostics_coloured();
    QLoggingCategory::setFilterRules(QString::fromLatin1(debug_rules));
    qInstallMessageHandler(write_line);
}
