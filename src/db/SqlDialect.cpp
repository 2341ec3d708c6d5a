#include "db/SqlDialect.h"

#include "db/DbError.h"
#include "db/SqlTokenizer.h"
#include "db/SqliteAcsFunctions.h"

#include <QList>
#include <QStringView>

#include <algorithm>
#include <utility>

namespace db {

namespace {

using Token = SqlToken;

// [name] with ]] inside becomes "name" with "" inside.
QString quotedName(QStringView bracketed)
{
    QString name = bracketed.mid(1).toString();
    if (name.endsWith(u']'))
        name.chop(1);
    name.replace(QStringLiteral("]]"), QStringLiteral("]"));
    name.replace(u'"', QStringLiteral("\"\""));
    return u'"' + name + u'"';
}

// ---- Tables --------------------------------------------------------------------------------------

// Words that are never an operand of +; a + next to them is unary or not ours.
bool isKeyword(const QString &word)
{
    static const QStringList kKeywords = {
        u"ALL"_qs,       u"AND"_qs,   u"AS"_qs,    u"ASC"_qs,      u"BETWEEN"_qs, u"BY"_qs,        u"CASE"_qs,
        u"COLLATE"_qs,   u"CROSS"_qs, u"DESC"_qs,  u"DISTINCT"_qs, u"ELSE"_qs,    u"ESCAPE"_qs,    u"EXCEPT"_qs,
        u"EXISTS"_qs,    u"FROM"_qs,  u"FULL"_qs,  u"GROUP"_qs,    u"HAVING"_qs,  u"IN"_qs,        u"INNER"_qs,
        u"INTERSECT"_qs, u"INTO"_qs,  u"IS"_qs,    u"JOIN"_qs,     u"LEFT"_qs,    u"LIKE"_qs,      u"NOT"_qs,
        u"ON"_qs,        u"OR"_qs,    u"ORDER"_qs, u"OUTER"_qs,    u"OVER"_qs,    u"PARTITION"_qs, u"RIGHT"_qs,
        u"SELECT"_qs,    u"SET"_qs,   u"THEN"_qs,  u"TOP"_qs,      u"UNION"_qs,   u"VALUES"_qs,    u"WHEN"_qs,
        u"WHERE"_qs,     u"WITH"_qs,
    };
    return kKeywords.contains(word);
}

// T-SQL functions that SQLite lacks or has with other semantics, and the registered ones that
// replace them.
struct Renamed
{
    QStringView tsql;
    QStringView sqlite;
    bool text; // returns a text, which carries the case-insensitive collation
};

constexpr Renamed kRenamed[] = {
    {u"GETDATE", u"acs_getdate", false}, {u"RIGHT", u"acs_right", true}, {u"CONCAT", u"acs_concat", true},
    {u"FLOOR", u"acs_floor", false},     {u"ISNULL", u"ifnull", false},
};

// Functions SQLite has under the T-SQL name that return a text.
bool isTextFunction(const QString &word)
{
    static const QStringList kText = {u"UPPER"_qs, u"LOWER"_qs,   u"LTRIM"_qs,     u"RTRIM"_qs,
                                      u"TRIM"_qs,  u"REPLACE"_qs, u"SUBSTRING"_qs, u"NCHAR"_qs};
    return kText.contains(word);
}

QString collated(const QString &expression)
{
    return expression + QStringLiteral(" COLLATE ") + QLatin1String(kAcsCollation);
}

// ---- Rewriting -----------------------------------------------------------------------------------

// A piece of one parenthesis level: an operand (name, literal, parameter, call, parenthesised group),
// a +, anything else, or blanks and comments.
struct Piece
{
    enum Role { Blank, Operand, Plus, Other };
    Role role;
    QString text;
    bool isText = false;
};

struct Rewritten
{
    QString text;
    bool isText = false;
};

// Every + of a chain a + b + c becomes || when one of its operands is a text: T-SQL's + joins texts,
// SQLite's adds numbers. Returns whether the pieces are one such chain (or one text operand).
bool joinTexts(QList<Piece> &pieces)
{
    QList<qsizetype> significant;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces[i].role != Piece::Blank)
            significant.append(i);
    }
    bool wholeIsText = false;
    for (qsizetype j = 0; j < significant.size();) {
        if (pieces[significant[j]].role != Piece::Operand) {
            ++j;
            continue;
        }
        qsizetype k = j;
        bool text = pieces[significant[j]].isText;
        while (k + 2 < significant.size() && pieces[significant[k + 1]].role == Piece::Plus &&
               pieces[significant[k + 2]].role == Piece::Operand) {
            k += 2;
            text = text || pieces[significant[k]].isText;
        }
        for (qsizetype m = j + 1; text && m < k; m += 2)
            pieces[significant[m]].text = QStringLiteral("||");
        if (j == 0 && k == significant.size() - 1)
            wholeIsText = text;
        j = k + 1;
    }
    return wholeIsText;
}

// OPTION (FORCE ORDER) keeps the joins in the order written. SQLite has no query hints, but it never
// moves the table on the left of a CROSS JOIN inside the one on its right: the hint goes and each
// INNER JOIN of its level becomes a CROSS JOIN, with its ON clause.
void forceJoinOrder(QList<Piece> &pieces)
{
    const auto significant = [&pieces](qsizetype i) {
        while (i < pieces.size() && pieces[i].role == Piece::Blank)
            ++i;
        return i;
    };
    // OPTION followed by a parenthesis reads as a call: one piece.
    const auto hint = std::find_if(pieces.begin(), pieces.end(), [](const Piece &p) {
        return p.role == Piece::Operand &&
               p.text.simplified().remove(u' ').compare(u"OPTION(FORCEORDER)", Qt::CaseInsensitive) == 0;
    });
    if (hint == pieces.end())
        return;
    pieces.erase(hint);
    static const QStringList kJoinKinds = {u"INNER"_qs, u"CROSS"_qs, u"LEFT"_qs,   u"RIGHT"_qs,
                                           u"FULL"_qs,  u"OUTER"_qs, u"NATURAL"_qs};
    QString previous;
    for (qsizetype i = significant(0); i < pieces.size(); i = significant(i + 1)) {
        const QString word = pieces[i].text.toUpper();
        const qsizetype next = significant(i + 1);
        if (word == u"INNER" && next < pieces.size() && pieces[next].text.toUpper() == u"JOIN")
            pieces[i].text = QStringLiteral("CROSS");
        else if (word == u"JOIN" && !kJoinKinds.contains(previous))
            pieces[i].text = QStringLiteral("CROSS JOIN");
        previous = word;
    }
}

class Rewriter
{
public:
    explicit Rewriter(const QString &sql)
        : m_sql(sql)
        , m_tokens(tokenizeSql(sql))
        , m_closing(m_tokens.size(), -1)
    {
        // Each ( is matched to its ) once, here: the rewrite recurses once per level, so the depth is
        // bounded, and looking a match up instead of scanning for it keeps an unclosed ( linear.
        QList<qsizetype> open;
        for (qsizetype i = 0; i < m_tokens.size(); ++i) {
            if (isSymbol(i, u'('))
                open.append(i);
            else if (isSymbol(i, u')') && !open.isEmpty())
                m_closing[open.takeLast()] = i;
        }
        // An unclosed ( opens no level, so only matched pairs count towards the depth.
        QList<qsizetype> closes;
        for (qsizetype i = 0; i < m_tokens.size(); ++i) {
            if (!closes.isEmpty() && closes.last() == i)
                closes.removeLast();
            if (m_closing[i] < 0)
                continue;
            closes.append(m_closing[i]);
            if (closes.size() > kMaxStatementDepth)
                throw DbError(QStringLiteral("Запрос вложен глубже %1 уровней скобок.").arg(kMaxStatementDepth));
        }
    }

    QString run() { return level(0, m_tokens.size()).text; }

private:
    using Range = std::pair<qsizetype, qsizetype>;

    QStringView text(qsizetype i) const { return QStringView(m_sql).mid(m_tokens[i].begin, m_tokens[i].length); }
    QString upper(qsizetype i) const { return text(i).toString().toUpper(); }
    bool isSymbol(qsizetype i, char16_t c) const
    {
        return m_tokens[i].kind == Token::Symbol && m_sql[m_tokens[i].begin] == c;
    }
    bool isBlank(qsizetype i) const { return m_tokens[i].kind == Token::Blank || m_tokens[i].kind == Token::Comment; }
    qsizetype nextSignificant(qsizetype i, qsizetype end) const
    {
        while (i < end && isBlank(i))
            ++i;
        return i;
    }
    // The original text of tokens [begin, end).
    QString copy(qsizetype begin, qsizetype end) const
    {
        if (begin >= end)
            return {};
        const qsizetype from = m_tokens[begin].begin;
        return m_sql.mid(from, m_tokens[end - 1].begin + m_tokens[end - 1].length - from);
    }
    // The ) before end that closes the ( at open, or -1.
    qsizetype closing(qsizetype open, qsizetype end) const
    {
        const qsizetype close = m_closing[open];
        return close < end ? close : -1;
    }
    // The comma-separated arguments in [begin, end).
    QList<Range> arguments(qsizetype begin, qsizetype end) const
    {
        QList<Range> ranges;
        qsizetype from = begin;
        for (qsizetype i = begin; i < end; ++i) {
            if (isSymbol(i, u'(')) {
                const qsizetype close = closing(i, end);
                if (close < 0)
                    break;
                i = close;
            } else if (isSymbol(i, u',')) {
                ranges.append({from, i});
                from = i + 1;
            }
        }
        ranges.append({from, end});
        return ranges;
    }

    Rewritten level(qsizetype begin, qsizetype end);
    qsizetype word(QList<Piece> &pieces, qsizetype i, qsizetype end, QString *limit);
    Piece call(qsizetype name, qsizetype open, qsizetype close);
    Piece cast(qsizetype open, qsizetype close);
    Piece datePart(const QString &function, qsizetype name, qsizetype open, qsizetype close);

    const QString &m_sql;
    const QList<Token> m_tokens;
    QList<qsizetype> m_closing; // for each (, the index of its ), or -1
};

// Rewrites tokens [begin, end) as one parenthesis level; nested groups are rewritten recursively.
Rewritten Rewriter::level(qsizetype begin, qsizetype end)
{
    QList<Piece> pieces;
    QString limit;
    for (qsizetype i = begin; i < end;) {
        const Token &t = m_tokens[i];
        switch (t.kind) {
        case Token::Blank:
        case Token::Comment:
            pieces.append({Piece::Blank, text(i).toString()});
            break;
        case Token::Text:
            pieces.append({Piece::Operand, text(i).toString(), true});
            break;
        case Token::NText:
            pieces.append({Piece::Operand, text(i).mid(1).toString(), true});
            break;
        case Token::Bracketed:
            pieces.append({Piece::Operand, quotedName(text(i))});
            break;
        case Token::Quoted:
        case Token::Number:
        case Token::Parameter:
            pieces.append({Piece::Operand, text(i).toString()});
            break;
        case Token::Word:
            i = word(pieces, i, end, &limit);
            continue;
        case Token::Symbol:
            if (isSymbol(i, u'(')) {
                const qsizetype close = closing(i, end);
                if (close >= 0) {
                    const Rewritten inner = level(i + 1, close);
                    pieces.append({Piece::Operand, u'(' + inner.text + u')', inner.isText});
                    i = close + 1;
                    continue;
                }
            } else if (isSymbol(i, u'.') && !pieces.isEmpty() && pieces.last().role == Piece::Operand && i + 1 < end) {
                // the rest of a qualified name: e1.LastName, [dbo].[Log], e1.*
                const Token::Kind next = m_tokens[i + 1].kind;
                if (next == Token::Word || next == Token::Quoted || isSymbol(i + 1, u'*')) {
                    pieces.last().text += u'.' + text(i + 1).toString();
                    i += 2;
                    continue;
                }
                if (next == Token::Bracketed) {
                    pieces.last().text += u'.' + quotedName(text(i + 1));
                    i += 2;
                    continue;
                }
            } else if (isSymbol(i, u'+')) {
                pieces.append({Piece::Plus, QStringLiteral("+")});
                break;
            }
            pieces.append({Piece::Other, text(i).toString()});
            break;
        }
        ++i;
    }
    const bool isText = joinTexts(pieces);
    forceJoinOrder(pieces);
    if (!limit.isEmpty()) {
        // LIMIT goes after the last clause, before a closing semicolon and trailing comments.
        qsizetype last = pieces.size() - 1;
        while (last >= 0 && (pieces[last].role == Piece::Blank || pieces[last].text == u";"))
            --last;
        pieces.insert(last + 1, Piece{Piece::Other, QStringLiteral(" LIMIT ") + limit});
    }
    QString out;
    for (const Piece &p : std::as_const(pieces))
        out += p.text;
    return {out, isText};
}

// A word at i: a function call, TOP n, a keyword or a name. Returns the index after what it took.
qsizetype Rewriter::word(QList<Piece> &pieces, qsizetype i, qsizetype end, QString *limit)
{
    const QString name = upper(i);
    const bool keyword = isKeyword(name);
    const qsizetype next = nextSignificant(i + 1, end);
    if (next < end && isSymbol(next, u'(') && (!keyword || name == u"LEFT" || name == u"RIGHT")) {
        const qsizetype close = closing(next, end);
        if (close >= 0) {
            pieces.append(call(i, next, close));
            return close + 1;
        }
    }
    if (name == u"TOP" && next < end && m_tokens[next].kind == Token::Number) {
        auto previous = pieces.crbegin();
        while (previous != pieces.crend() && previous->role == Piece::Blank)
            ++previous;
        const QString clause = previous == pieces.crend() ? QString() : previous->text.toUpper();
        if (clause == u"SELECT" || clause == u"DISTINCT" || clause == u"ALL") {
            *limit = text(next).toString();
            const qsizetype after = next + 1;
            return after < end && m_tokens[after].kind == Token::Blank ? after + 1 : after;
        }
    }
    pieces.append({keyword ? Piece::Other : Piece::Operand, text(i).toString()});
    return i + 1;
}

Piece Rewriter::call(qsizetype name, qsizetype open, qsizetype close)
{
    const QString function = upper(name);
    if (function == u"CAST")
        return cast(open, close);
    if (function == u"DATEADD")
        return datePart(QStringLiteral("acs_dateadd"), name, open, close);
    if (function == u"DATEDIFF")
        return datePart(QStringLiteral("acs_datediff"), name, open, close);
    const QString arguments = u'(' + level(open + 1, close).text + u')';
    const QString gap = copy(name + 1, open);
    for (const Renamed &r : kRenamed) {
        if (function == r.tsql) {
            const QString call = r.sqlite.toString() + gap + arguments;
            return {Piece::Operand, r.text ? collated(call) : call, r.text};
        }
    }
    return {Piece::Operand, text(name).toString() + gap + arguments, isTextFunction(function)};
}

// DATEADD(unit, n, d) and DATEDIFF(unit, a, b): the unit is a bare word in T-SQL and a text argument
// of the registered functions.
Piece Rewriter::datePart(const QString &function, qsizetype name, qsizetype open, qsizetype close)
{
    const QString gap = copy(name + 1, open);
    const QList<Range> args = arguments(open + 1, close);
    const qsizetype unit = nextSignificant(args[0].first, args[0].second);
    if (args.size() != 3 || unit == args[0].second || m_tokens[unit].kind != Token::Word ||
        nextSignificant(unit + 1, args[0].second) != args[0].second) {
        return {Piece::Operand, function + gap + u'(' + level(open + 1, close).text + u')'};
    }
    const QString unitText =
        copy(args[0].first, unit) + u'\'' + text(unit).toString().toLower() + u'\'' + copy(unit + 1, args[0].second);
    return {Piece::Operand, function + gap + u'(' + unitText + u',' + level(args[1].first, args[1].second).text + u',' +
                                level(args[2].first, args[2].second).text + u')'};
}

// CAST(x AS type): date-time types become the registered conversions, character types a cut to
// their length, numeric types SQLite's INTEGER or REAL; any other type stays.
Piece Rewriter::cast(qsizetype open, qsizetype close)
{
    qsizetype as = -1;
    for (qsizetype i = open + 1; i < close && as < 0; ++i) {
        if (isSymbol(i, u'(')) {
            const qsizetype c = closing(i, close);
            if (c < 0)
                break;
            i = c;
        } else if (m_tokens[i].kind == Token::Word && upper(i) == u"AS") {
            as = i;
        }
    }
    const qsizetype type = as < 0 ? close : nextSignificant(as + 1, close);
    if (type == close || m_tokens[type].kind != Token::Word)
        return {Piece::Operand, QStringLiteral("CAST(") + level(open + 1, close).text + u')'};

    const QString value = level(open + 1, as).text.trimmed();
    const QString typeName = upper(type);
    QString length;
    const qsizetype lengthOpen = nextSignificant(type + 1, close);
    if (lengthOpen < close && isSymbol(lengthOpen, u'(')) {
        const qsizetype lengthToken = nextSignificant(lengthOpen + 1, close);
        if (lengthToken < close)
            length = upper(lengthToken);
    }
    const auto oneOf = [&typeName](std::initializer_list<const char16_t *> names) {
        for (const char16_t *n : names) {
            if (typeName == QStringView(n))
                return true;
        }
        return false;
    };
    if (oneOf({u"DATETIME2", u"DATETIME", u"SMALLDATETIME"}))
        return {Piece::Operand, QStringLiteral("acs_datetime2(") + value + u')'};
    if (typeName == u"DATE")
        return {Piece::Operand, QStringLiteral("acs_date(") + value + u')'};
    if (typeName == u"TIME")
        return {Piece::Operand, QStringLiteral("acs_time(") + value + u')'};
    if (oneOf({u"NVARCHAR", u"VARCHAR"})) {
        // T-SQL's CAST gives a character type without a length 30 characters
        const QString cut =
            length == u"MAX" ? QString() : QStringLiteral(", ") + (length.isEmpty() ? QStringLiteral("30") : length);
        return {Piece::Operand, collated(QStringLiteral("acs_nvarchar(") + value + cut + u')'), true};
    }
    if (oneOf({u"INT", u"BIGINT", u"SMALLINT", u"TINYINT", u"BIT"}))
        return {Piece::Operand, QStringLiteral("CAST(") + value + QStringLiteral(" AS INTEGER)")};
    if (oneOf({u"FLOAT", u"REAL", u"DECIMAL", u"NUMERIC", u"MONEY", u"SMALLMONEY"}))
        return {Piece::Operand, QStringLiteral("CAST(") + value + QStringLiteral(" AS REAL)")};
    return {Piece::Operand,
            QStringLiteral("CAST(") + value + QStringLiteral(" AS ") + copy(type, close).trimmed() + u')'};
}

} // namespace

QString SqlDialect::toSqlite(const QString &tsql)
{
    return Rewriter(tsql).run();
}

} // namespace db
