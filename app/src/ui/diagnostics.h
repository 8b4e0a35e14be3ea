// Console diagnostics: every Qt message of level debug and above goes to standard output,
// one line each, coloured by level unless NO_COLOR is set to a non-empty value or the
// console cannot show colour (a Windows console without terminal processing). Of Qt's
// own debug messages, those of the platform set-up are switched on; the user's logging
// rules decide over them.
#pragma once

#include <QtGlobal>

#include <string>

class QMessageLogContext;
class QString;

// One line, without its newline: the time, the level, the category and the message, whose
// own line breaks become spaces.
std::string diagnostics_line(QtMsgType type, const QMessageLogContext& context, const QString& message,
                             bool colour);

// Whether the lines carry terminal colour codes: unless NO_COLOR holds a non-empty value.
bool diagnostics_coloured();

// Installs the process-wide message handler.
void install_console_diagnostics();
