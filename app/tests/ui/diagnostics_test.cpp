// Console diagnostics: one line per message, colour codes only when wanted.
#include "diagnostics.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>
#include <optional>

// The newline inside the message becomes a space, so each message stays on one line. With colour
// on, the level word is wrapped in an ANSI blue code and a reset.
TEST(DiagnosticsTest, AMessageIsOneLineWithItsLevelAndCategory) {
    const QMessageLogContext context("file.cpp", 1, "function", "qt.widgets");
    const std::string plain =
        diagnostics_line(QtWarningMsg, context, QStringLiteral("first\nsecond"), false);
    EXPECT_EQ(plain.find('\n'), std::string::npos);
    EXPECT_NE(plain.find(" WARN qt.widgets: first second"), std::string::npos) << plain;
    EXPECT_EQ(plain.find('\x1b'), std::string::npos);

    const std::string coloured = diagnostics_line(QtDebugMsg, context, QStringLiteral("x"), true);
    EXPECT_NE(coloured.find("\x1b[34mDEBUG\x1b[0m qt.widgets: x"), std::string::npos) << coloured;
}

// Unset or empty NO_COLOR leaves colour on, and any other value turns it off. setenv changes this
// process's environment, so NO_COLOR is still set after the last case.
TEST(DiagnosticsTest, NoColorSetToANonEmptyValueTurnsColourOff) {
    struct Case {
        std::optional<const char*> no_color;
        bool coloured;
    };
    const Case cases[] = {{std::nullopt, true}, {"", true}, {"1", false}, {"no", false}};
    for (const auto& [no_color, coloured] : cases) {
        if (no_color) {
            setenv("NO_COLOR", *no_color, 1);
        } else {
            unsetenv("NO_COLOR");
        }
        EXPECT_EQ(diagnostics_coloured(), coloured) << no_color.value_or("(unset)");
    }
}
