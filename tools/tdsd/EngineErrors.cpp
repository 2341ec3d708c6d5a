/*
 * Builds the ServerError values the engine sends, and turns SQLite's messages into SQL Server's
 * numbers and wording by matching them against a short pattern table, falling back to error 50000
 * with SQLite's text.
 */
#include "EngineErrors.h"

#include <QRegularExpression>

namespace tdsd {

ServerError serverError(int number, const QString &message, int severity)
{
    ServerError error;
    error.number = number;
    error.severity = severity;
    error.message = message;
    return error;
}

ServerError sqliteError(const QString &message)
{
    struct Pattern
    {
        const char *expression;
        int number;
        const char *text; // %1: the captured name
    };
    // The first matching pattern wins. An optional qualifier is dropped from the captured name:
    // "no such table: main.Orders" gives 208 "Invalid object name 'Orders'."
    static const Pattern kPatterns[] = {
        {"^no such table: (?:\\w+\\.)?(.+)$", 208, "Invalid object name '%1'."},
        {"^no such column: (?:.*\\.)?(.+)$", 207, "Invalid column name '%1'."},
        {"^near \"(.*)\": syntax error$", 102, "Incorrect syntax near '%1'."},
        {"^no such function: (.+)$", 195, "'%1' is not a recognized built-in function name."},
        {"^ambiguous column name: (?:.*\\.)?(.+)$", 209, "Ambiguous column name '%1'."},
        {"^(incomplete input)$", 102, "Incorrect syntax near the end of the statement."},
    };
    for (const Pattern &p : kPatterns) {
        const QRegularExpression expression(QString::fromLatin1(p.expression));
        const QRegularExpressionMatch match = expression.match(message);
        if (match.hasMatch()) {
            const QString text = QString::fromLatin1(p.text);
            // Syntax errors (102) go out at class 15; the other matched errors go out at 16.
            return serverError(p.number, text.contains(QLatin1String("%1")) ? text.arg(match.captured(1)) : text,
                               p.number == 102 ? 15 : 16);
        }
    }
    return serverError(50000, message);
}

} // namespace tdsd
