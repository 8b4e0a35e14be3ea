// The program itself, when the window system cannot be reached.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace {

// exit_code is -1 when the program did not exit normally.
struct ProgramRun {
    int exit_code;
    QString out;
    QString err;
};

// Removing both display variables and forcing xcb makes the connection fail. NO_COLOR and
// QT_LOGGING_RULES are always cleared first, so the tester's own environment cannot change a case.
ProgramRun run_without_display(std::optional<QString> no_color,
                               std::optional<QString> logging_rules = std::nullopt) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("NO_COLOR"));
    if (no_color) {
        environment.insert(QStringLiteral("NO_COLOR"), *no_color);
    }
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (logging_rules) {
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), *logging_rules);
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KORVEL_APP_PATH), {});
    // Waits up to 30 seconds. A hang fails the test, but whatever output was gathered is still
    // returned.
    EXPECT_TRUE(program.waitForFinished(30000));
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromLocal8Bit(program.readAllStandardOutput()),
            QString::fromLocal8Bit(program.readAllStandardError())};
}

}  // namespace

// The program must exit non-zero, and standard error must start with its own prefix followed by
// the platform's reason.
TEST(LaunchTest, WithoutAWindowSystemTheProgramSaysLaunchFailed) {
    const ProgramRun run = run_without_display(std::nullopt);
    EXPECT_NE(run.exit_code, 0);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("launch failed: "))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("could not connect to display"))) << run.err.toStdString();
}

// The diagnostics go to standard output, not standard error. An empty NO_COLOR counts as unset, so
// only "1" takes the escape characters out.
TEST(LaunchTest, DiagnosticsGoToStandardOutputColouredUnlessNoColor) {
    struct Case {
        std::optional<QString> no_color;
        bool coloured;
    };
    const Case cases[] = {{std::nullopt, true}, {QString(), true}, {QStringLiteral("1"), false}};
    for (const auto& [no_color, coloured] : cases) {
        const ProgramRun run = run_without_display(no_color);
        const QString label = no_color.value_or(QStringLiteral("(unset)"));
        EXPECT_TRUE(run.out.contains(QStringLiteral("qt.qpa.xcb: could not connect to display"))) << run.out.toStdString();
        EXPECT_EQ(run.out.contains(QChar(0x1b)), coloured) << label.toStdString();
    }
}

// The platform set-up's debug messages come before the failure, unless the user's
// logging rules turn them off.
TEST(LaunchTest, DebugDiagnosticsOfThePlatformSetUpUnlessTheUserSaysOtherwise) {
    struct Case {
        std::optional<QString> rules;
        bool plugin_debug;
        bool any_debug;
    };
    const Case cases[] = {
        {std::nullopt, true, true},
        {QStringLiteral("qt.qpa.plugin.debug=false"), false, false},
        {QStringLiteral("*.debug=false"), false, false},
    };
    // NO_COLOR is set so the lines carry plain level words and " DEBUG " can be matched. Turning
    // off only qt.qpa.plugin's debug messages removes every DEBUG line, so that category is their
    // only source here.
    for (const auto& [rules, plugin_debug, any_debug] : cases) {
        const ProgramRun run = run_without_display(QStringLiteral("1"), rules);
        const std::string label =
            rules.value_or(QStringLiteral("(unset)")).toStdString() + "\n" + run.out.toStdString();
        EXPECT_EQ(run.out.contains(QStringLiteral(" DEBUG qt.qpa.plugin: ")), plugin_debug) << label;
        EXPECT_EQ(run.out.contains(QStringLiteral(" DEBUG ")), any_debug) << label;
    }
}
