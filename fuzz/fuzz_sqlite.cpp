// The SQLite functions and collation through an in-memory database: LIKE against a reference
// matcher, the ordering laws of the ACS_CI collation, and date-time parsing, DATEADD and DATEDIFF
// against QDate and QDateTime. Any text at all reaches the functions as well, for crashes.
#include "FuzzAssert.h"
#include "db/SqliteAcsFunctions.h"

#include <QDateTime>
#include <QList>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <sqlite3.h>
#include <variant>

namespace {

// Opens one in-memory database on the first call and keeps it for the whole process, so every run
// shares the ACS functions and collation registered once. A failure to open or register aborts,
// since no check could mean anything without them.
sqlite3 *database()
{
    static sqlite3 *handle = [] {
        sqlite3 *h = nullptr;
        if (sqlite3_open(":memory:", &h) != SQLITE_OK || !db::registerAcsFunctions(h))
            std::abort();
        return h;
    }();
    return handle;
}

using Value = std::variant<std::monostate, qint64, std::string>; // NULL, integer, text
// error is set whenever the step yields no row; value stays monostate for an SQL NULL.
struct Answer
{
    bool error = false;
    Value value;
};

// Runs one statement with text arguments ?1, ?2, ... and gives its one value or its error.
Answer run(const char *sql, const QList<std::string> &arguments)
{
    sqlite3_stmt *statement = nullptr;
    // Every statement here is a fixed literal, so a failed prepare points at the registered
    // functions or the harness, not at the fuzz input, and aborts.
    if (sqlite3_prepare_v2(database(), sql, -1, &statement, nullptr) != SQLITE_OK)
        std::abort();
    // SQLITE_TRANSIENT makes SQLite copy the bytes. Binding past the statement's last parameter
    // fails and that result is ignored, which lets callers pass three arguments to every
    // statement.
    for (int i = 0; i < arguments.size(); ++i)
        sqlite3_bind_text(statement, i + 1, arguments[i].data(), int(arguments[i].size()), SQLITE_TRANSIENT);
    Answer answer;
    // Only the first row is read, and anything but a row, including a statement that ends without
    // one, counts as an error.
    const int step = sqlite3_step(statement);
    if (step == SQLITE_ROW) {
        switch (sqlite3_column_type(statement, 0)) {
        case SQLITE_INTEGER:
            answer.value = qint64(sqlite3_column_int64(statement, 0));
            break;
        case SQLITE_NULL:
            break;
        // Real, blob and text results are all read as text bytes; the length is asked for after
        // the text, so it counts the text form.
        default:
            answer.value = std::string(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                                       size_t(sqlite3_column_bytes(statement, 0)));
        }
    } else {
        answer.error = true;
    }
    sqlite3_finalize(statement);
    return answer;
}

qint64 integer(const Answer &answer)
{
    // An error, NULL or text where an integer was due is a finding.
    FUZZ_ASSERT(!answer.error && std::holds_alternative<qint64>(answer.value));
    return std::get<qint64>(answer.value);
}

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// ---- LIKE: a reference matcher over code points, by dynamic programming ---------------------------

struct Element
{
    // A pattern becomes a list of these: one literal code point, '_', a bracket set of inclusive
    // ranges that may be negated, or '%'.
    enum Kind { Literal, AnyOne, Set, AnyRun } kind = Literal;
    char32_t literal = 0;
    QList<std::pair<char32_t, char32_t>> ranges;
    bool negated = false;
};

char32_t fold(char32_t c)
{
    return QChar::toCaseFolded(c);
}

// The escape code point makes the next one literal, or stands for itself at the pattern's end. A
// '[' with no later ']' is a literal '['. Inside brackets a '-' forms a range only with a code
// point on each side before the ']': in "[a-]" the loop stores 'a', sees close - j == 1 and stores
// '-' on its own. "[]" is an empty set that matches nothing, or everything when negated. Literals
// and range ends are case-folded.
QList<Element> parsePattern(const QList<char32_t> &p, std::optional<char32_t> escape)
{
    QList<Element> elements;
    for (qsizetype i = 0; i < p.size();) {
        Element e;
        const char32_t c = p[i++];
        if (escape && c == *escape) {
            e.literal = fold(i < p.size() ? p[i++] : c);
        } else if (c == U'%') {
            e.kind = Element::AnyRun;
        } else if (c == U'_') {
            e.kind = Element::AnyOne;
        } else if (c == U'[') {
            qsizetype q = i;
            const bool negated = q < p.size() && p[q] == U'^';
            if (negated)
                ++q;
            qsizetype close = q;
            while (close < p.size() && p[close] != U']')
                ++close;
            if (close == p.size()) {
                e.literal = U'[';
            } else {
                e.kind = Element::Set;
                e.negated = negated;
                for (qsizetype j = q; j < close;) {
                    const char32_t low = fold(p[j++]);
                    char32_t high = low;
                    if (close - j > 1 && p[j] == U'-') {
                        high = fold(p[j + 1]);
                        j += 2;
                    }
                    e.ranges.append({low, high});
                }
                i = close + 1;
            }
        } else {
            e.literal = fold(c);
        }
        elements.append(e);
    }
    return elements;
}

// AnyRun never reaches here. For a set the first range holding c decides; a code point in no range
// matches only a negated set.
bool matchesOne(const Element &e, char32_t c)
{
    if (e.kind == Element::AnyOne)
        return true;
    if (e.kind == Element::Literal)
        return e.literal == c;
    for (const auto &[low, high] : e.ranges) {
        if (low <= c && c <= high)
            return !e.negated;
    }
    return e.negated;
}

QList<char32_t> codePoints(const QString &text)
{
    QList<char32_t> points;
    for (const uint c : text.toUcs4())
        points.append(char32_t(c));
    return points;
}

// can is filled from the end of both lists. A '%' either matches nothing and moves on, or takes
// one more character and stays; every other element takes exactly one. The text is folded like the
// pattern, so "A%" matches "aБ": 'a' meets 'a', then '%' takes the folded 'б'.
bool referenceLike(const QString &pattern, const QString &text, std::optional<char32_t> escape)
{
    const QList<Element> p = parsePattern(codePoints(pattern), escape);
    QList<char32_t> s;
    for (const char32_t c : codePoints(text))
        s.append(fold(c));
    // can[i][j]: elements from i match characters from j
    QList<QList<bool>> can(p.size() + 1, QList<bool>(s.size() + 1, false));
    // Only an empty pattern rest matches an empty text rest; the rest of the last row stays false.
    can[p.size()][s.size()] = true;
    for (qsizetype i = p.size() - 1; i >= 0; --i) {
        // j starts at s.size() so an element is also tried against an exhausted text, which only
        // '%' survives.
        for (qsizetype j = s.size(); j >= 0; --j) {
            if (p[i].kind == Element::AnyRun)
                can[i][j] = can[i + 1][j] || (j < s.size() && can[i][j + 1]);
            else
                can[i][j] = j < s.size() && matchesOne(p[i], s[j]) && can[i + 1][j + 1];
        }
    }
    return can[0][0];
}

void checkLike(FuzzedDataProvider &input)
{
    // Patterns and texts from a small alphabet, so that matches are common.
    static const QString kAlphabet = QStringLiteral("aAбБ%_[]^-!ё Ёz");
    // Stops once the input is used up, so a string can be shorter than asked, even empty.
    const auto draw = [&input](int length) {
        QString s;
        for (int i = 0; i < length && input.remaining_bytes() > 0; ++i)
            s += kAlphabet[input.ConsumeIntegralInRange<int>(0, int(kAlphabet.size()) - 1)];
        return s;
    };
    const QString pattern = draw(input.ConsumeIntegralInRange(0, 24));
    const QString text = draw(input.ConsumeIntegralInRange(0, 24));
    if (input.ConsumeBool()) {
        // The text is the left operand and the pattern the right, as in text LIKE pattern.
        FUZZ_ASSERT(integer(run("SELECT ?1 LIKE ?2", {utf8(text), utf8(pattern)})) == referenceLike(pattern, text, {}));
    } else {
        const QString escape = draw(1);
        // An empty escape, left when the bytes ran out, is not tried.
        if (escape.size() != 1)
            return;
        FUZZ_ASSERT(integer(run("SELECT ?1 LIKE ?2 ESCAPE ?3", {utf8(text), utf8(pattern), utf8(escape)})) ==
                    referenceLike(pattern, text, codePoints(escape).first()));
    }
}

// ---- The collation ---------------------------------------------------------------------------------

int order(const std::string &a, const std::string &b)
{
    // The collation named on the right operand applies to both comparisons; the result is folded
    // to -1, 0 or 1 so the laws below can negate it.
    return int(integer(run("SELECT CASE WHEN ?1 = ?2 COLLATE ACS_CI THEN 0 WHEN ?1 < ?2 COLLATE ACS_CI "
                           "THEN -1 ELSE 1 END",
                           {a, b})));
}

QString withoutTrailingBlanks(QString s)
{
    // Only U+0020 is dropped, the same blank the a + "   " check treats as insignificant.
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

void checkCollation(FuzzedDataProvider &input)
{
    // Raw bytes, broken UTF-8 included.
    const std::string a = input.ConsumeRandomLengthString(24);
    const std::string b = input.ConsumeRandomLengthString(24);
    const std::string c = input.ConsumeRandomLengthString(24);
    // Laws checked: reflexive, antisymmetric, trailing spaces ignored, and transitive for both
    // at-most and equal.
    const int ab = order(a, b);
    const int bc = order(b, c);
    const int ac = order(a, c);
    FUZZ_ASSERT(order(a, a) == 0);
    FUZZ_ASSERT(order(b, a) == -ab);
    FUZZ_ASSERT(order(a, a + "   ") == 0);
    if (ab <= 0 && bc <= 0)
        FUZZ_ASSERT(ac <= 0);
    if (ab == 0 && bc == 0)
        FUZZ_ASSERT(ac == 0);
    // Valid texts that differ only in case are equal.
    const QString ta = QString::fromStdString(a);
    const QString tb = QString::fromStdString(b);
    // Bytes that are not valid UTF-8 do not survive the trip through QString, so the case-only
    // rule is checked only for texts that do.
    if (ta.toUtf8().toStdString() == a && tb.toUtf8().toStdString() == b
        && withoutTrailingBlanks(ta).toCaseFolded() == withoutTrailingBlanks(tb).toCaseFolded())
        FUZZ_ASSERT(ab == 0);
}

// ---- Date-times ------------------------------------------------------------------------------------

QString canonical(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QDateTime consumeDateTime(FuzzedDataProvider &input)
{
    const QDate first(1, 1, 1);
    // A day from 0001-01-01 to 9999-12-31 and a millisecond of it, in UTC so no time-zone shift
    // moves them.
    const QDate date = first.addDays(input.ConsumeIntegralInRange<qint64>(0, first.daysTo(QDate(9999, 12, 31))));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(input.ConsumeIntegralInRange(0, 86'399'999)), Qt::UTC);
}

std::string answerText(const Answer &answer)
{
    FUZZ_ASSERT(!answer.error && std::holds_alternative<std::string>(answer.value));
    return std::get<std::string>(answer.value);
}

// SQL Server's DATEADD by months: the day is kept, or becomes the last day of a shorter month.
std::optional<QDateTime> addMonths(const QDateTime &t, qint64 months)
{
    // Months are counted as year*12 + month - 1. For 2024-01-31 plus 1 the index is 24289: year
    // 2024, month 2, day min(31, 29) = 29, so 2024-02-29. Below 12 is before year 1, past 9999*12
    // + 11 is after December 9999; both give nullopt.
    const qint64 index = qint64(t.date().year()) * 12 + t.date().month() - 1 + months;
    if (index < 12 || index > 9999 * 12 + 11)
        return std::nullopt;
    const int year = int(index / 12);
    const int month = int(index % 12) + 1;
    const int day = qMin(t.date().day(), QDate(year, month, 1).daysInMonth());
    return QDateTime(QDate(year, month, day), t.time(), Qt::UTC);
}

void checkDates(FuzzedDataProvider &input)
{
    const QDateTime a = consumeDateTime(input);
    const QDateTime b = consumeDateTime(input);
    const std::string ta = utf8(canonical(a));
    const std::string tb = utf8(canonical(b));

    // The canonical text must come back unchanged, whole and split into its date and its time.
    FUZZ_ASSERT(answerText(run("SELECT acs_datetime2(?1)", {ta})) == ta);
    FUZZ_ASSERT(answerText(run("SELECT acs_date(?1)", {ta})) == utf8(a.date().toString(Qt::ISODate)));
    FUZZ_ASSERT(answerText(run("SELECT acs_time(?1)", {ta})) == utf8(a.time().toString(QStringLiteral("HH:mm:ss.zzz"))));

    // DATEDIFF counts boundaries crossed; beyond an int it is an error.
    const auto diff = [&](const char *unit, qint64 expected) {
        const Answer answer = run("SELECT acs_datediff(?1, ?2, ?3)", {unit, ta, tb});
        // Counts outside a 32-bit int must be errors; in milliseconds the widest span, about 3.65
        // million days times 86,400,000, is far beyond it.
        if (expected >= std::numeric_limits<qint32>::min() && expected <= std::numeric_limits<qint32>::max())
            FUZZ_ASSERT(integer(answer) == expected);
        else
            FUZZ_ASSERT(answer.error);
    };
    const auto months = [](const QDateTime &t) { return qint64(t.date().year()) * 12 + t.date().month() - 1; };
    const qint64 days = a.date().daysTo(b.date());
    const auto since = [](const QDateTime &t, int msPerUnit) { return t.time().msecsSinceStartOfDay() / msPerUnit; };
    diff("day", days);
    diff("month", months(b) - months(a));
    diff("year", b.date().year() - a.date().year());
    // Hours crossed are whole days times 24 plus the difference of hours into each day: 23:59 to
    // 00:01 the next day gives 24 + 0 - 23 = 1.
    diff("hour", days * 24 + since(b, 3'600'000) - since(a, 3'600'000));
    diff("minute", days * 1440 + since(b, 60'000) - since(a, 60'000));
    diff("second", days * 86400 + since(b, 1000) - since(a, 1000));
    diff("millisecond", days * 86'400'000 + since(b, 1) - since(a, 1));

    // DATEADD against QDateTime, an overflow past the years 1 to 9999 as an error.
    const int n = input.ConsumeIntegralInRange(-4'000'000, 4'000'000);
    const std::string number = std::to_string(n);
    const auto add = [&](const char *unit) { return run("SELECT acs_dateadd(?1, CAST(?2 AS INTEGER), ?3)", {unit, number, ta}); };
    const auto expect = [](const Answer &answer, const std::optional<QDateTime> &expected) {
        // An expected value outside years 1 to 9999, or none from addMonths, must come back as an
        // error; one inside must be its canonical text.
        const bool inRange = expected && expected->date().year() >= 1 && expected->date().year() <= 9999;
        FUZZ_ASSERT(answer.error == !inRange);
        if (inRange)
            FUZZ_ASSERT(answerText(answer) == utf8(canonical(*expected)));
    };
    expect(add("day"), a.addDays(n));
    expect(add("second"), a.addSecs(n));
    expect(add("millisecond"), a.addMSecs(n));
    expect(add("month"), addMonths(a, n));
    // Twelve months per year, widened so n * 12 cannot overflow; 2024-02-29 plus one year becomes
    // 2025-02-28.
    expect(add("year"), addMonths(a, qint64(n) * 12));
}

void checkAnyText(FuzzedDataProvider &input)
{
    const std::string a = input.ConsumeRandomLengthString(40);
    const std::string b = input.ConsumeRandomLengthString(40);
    const std::string c = input.ConsumeRemainingBytesAsString();
    // Each statement gets the same three byte strings; errors are fine, and only a crash or a
    // malformed acs_datetime2 result is a finding.
    for (const char *sql : {"SELECT acs_datetime2(?1)", "SELECT acs_date(?1)", "SELECT acs_time(?1)",
                            "SELECT acs_dateadd(?1, ?2, ?3)", "SELECT acs_datediff(?1, ?2, ?3)",
                            "SELECT ?1 LIKE ?2", "SELECT ?1 LIKE ?2 ESCAPE ?3", "SELECT upper(?1), lower(?2)",
                            "SELECT acs_nvarchar(?1, ?2)", "SELECT acs_right(?1, ?2)", "SELECT acs_concat(?1, ?2, ?3)",
                            "SELECT acs_floor(?1)"}) {
        const Answer answer = run(sql, {a, b, c});
        // A date-time that is read back is a real one in canonical form.
        if (!answer.error && std::holds_alternative<std::string>(answer.value)
            && std::string_view(sql).starts_with("SELECT acs_datetime2")) {
            const QString text = QString::fromStdString(std::get<std::string>(answer.value));
            FUZZ_ASSERT(QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).isValid());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // One consumed value picks one of the four checks, which takes what it needs from the bytes
    // that remain.
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        checkLike(input);
        break;
    case 1:
        checkCollation(input);
        break;
    case 2:
        checkDates(input);
        break;
    default:
        checkAnyText(input);
        break;
    }
    return 0;
}
