/*
 * Infers the SQL Server types of a T-SQL SELECT's result columns from its tokens alone, without
 * running it. Typer tokenizes once and pairs parentheses; parseQuery then cuts out the first
 * part's select list and FROM sources. Each item's type comes from typeOf, which descends through
 * arithmetic, primary, function and CASE handling and resolves bare or qualified names against
 * table columns or against derived and WITH queries parsed again on demand. Later UNION, EXCEPT
 * and INTERSECT parts only widen text columns. m_withQueries fills as parseQuery meets WITH
 * clauses, so a WITH name resolves after its clause is parsed; kMaxDepth bounds the recursion, and
 * an unknown type stays empty.
 */
#include "TypeInference.h"

#include "AcsColumnTypes.h"
#include "StatementTokens.h"
#include "TypeRules.h"

#include <algorithm>
#include <initializer_list>

namespace tdsd {

namespace {

using Kind = db::SqlToken::Kind;

// A half-open range of token indices; the default of -1 and any begin at or past end count as
// empty.
struct Range
{
    qsizetype begin = -1;
    qsizetype end = -1;
    bool isEmpty() const { return begin < 0 || begin >= end; }
};

// A FROM source: a table by name, or a query (derived table or WITH query) by its token range.
struct Source
{
    QString table;
    // Empty for a plain table, which resolve then looks up by column name; a source named after a
    // WITH query has both its name and that query's body.
    Range query;
};

// expression excludes the alias; name stays empty for an unnamed expression.
struct Item
{
    Range expression;
    QString name;
    bool star = false;
    QString starQualifier; // x of x.*
};

// valid once at least one select item was parsed; a query that stops early on malformed text stays
// invalid.
struct Query
{
    bool valid = false;
    QList<Item> items;
    QHash<QString, Source> sources; // by upper-case alias
    QStringList order;              // aliases in FROM order
};

// Words that end a select list item's expression or can never be an alias.
bool isReserved(const QString &upper)
{
    static const QStringList kReserved = {
        u"ALL"_qs,       u"AND"_qs,   u"AS"_qs,       u"ASC"_qs,   u"BETWEEN"_qs, u"BY"_qs,     u"CASE"_qs,
        u"CROSS"_qs,     u"DESC"_qs,  u"DISTINCT"_qs, u"ELSE"_qs,  u"END"_qs,     u"EXCEPT"_qs, u"EXISTS"_qs,
        u"FOR"_qs,       u"FROM"_qs,  u"FULL"_qs,     u"GROUP"_qs, u"HAVING"_qs,  u"IN"_qs,     u"INNER"_qs,
        u"INTERSECT"_qs, u"INTO"_qs,  u"IS"_qs,       u"JOIN"_qs,  u"LEFT"_qs,    u"LIKE"_qs,   u"NOT"_qs,
        u"NULL"_qs,      u"ON"_qs,    u"OPTION"_qs,   u"OR"_qs,    u"ORDER"_qs,   u"OUTER"_qs,  u"RIGHT"_qs,
        u"SELECT"_qs,    u"THEN"_qs,  u"TOP"_qs,      u"UNION"_qs, u"WHEN"_qs,    u"WHERE"_qs,  u"WITH"_qs,
        u"APPLY"_qs,     u"PIVOT"_qs, u"UNPIVOT"_qs,
    };
    // The lookup is case-sensitive, so callers pass the token's upper-case text.
    return kReserved.contains(upper);
}

class Typer
{
public:
    // m_closing is computed from m_tokens in this list, which works because m_tokens is declared
    // first; m_parameters is held by reference and must outlive the Typer.
    Typer(const QString &tsql, const ParameterTypes &parameters)
        : m_tokens(statementTokens(tsql))
        , m_closing(matchingParentheses(m_tokens))
        , m_parameters(parameters)
    {}

    QList<SelectItem> run()
    {
        // The whole statement is passed; parseQuery reads only up to the first set operator's
        // part.
        const Query query = parseQuery({0, qsizetype(m_tokens.size())});
        QList<SelectItem> items;
        if (!query.valid)
            return items;
        for (const Item &item : query.items) {
            // A * item gets no type; its columns are not expanded.
            SelectItem out{item.name, std::nullopt, item.star};
            if (!item.star)
                out.type = typeOf(item.expression, query, 0);
            items.append(out);
        }
        widenToLaterParts(items);
        return items;
    }

private:
    // A text column of a UNION is as long as the longest of its parts' (SELECT 'ab' UNION ALL SELECT 'abc'
    // is varchar(3)).
    void widenToLaterParts(QList<SelectItem> &items)
    {
        const qsizetype end = qsizetype(m_tokens.size());
        static const std::initializer_list<const char16_t *> kSetOperators = {u"UNION", u"EXCEPT", u"INTERSECT"};
        // at_ sits on a set operator; each part runs from after it (and ALL) to the next top-level
        // operator. Items are matched by position, and a part that fails to parse or has another
        // item count is skipped.
        for (qsizetype at_ = findTop(0, end, kSetOperators); at_ < end;) {
            qsizetype begin = at_ + 1;
            if (begin < end && at(begin).is("ALL"))
                ++begin;
            const qsizetype partEnd = findTop(begin, end, kSetOperators);
            const Query part = parseQuery({begin, partEnd});
            if (part.valid && part.items.size() == items.size()) {
                for (qsizetype i = 0; i < items.size(); ++i) {
                    // Only items the first part could type are widened.
                    if (!part.items[i].star && items[i].type)
                        widen(*items[i].type, typeOf(part.items[i].expression, part, 0));
                }
            }
            at_ = partEnd;
        }
    }

    // varchar(2) with nvarchar(5) gives nvarchar(5); a max on either side gives max. Pairs that
    // are not both text are left as they are, so int UNION float stays int.
    static void widen(Column &column, const std::optional<Column> &other)
    {
        const auto isText = [](SqlType type) { return type == SqlType::NVarChar || type == SqlType::VarChar; };
        if (!other || !isText(column.type) || !isText(other->type))
            return;
        if (other->type == SqlType::NVarChar)
            column.type = SqlType::NVarChar;
        if (column.length == kMaxLength || other->length == kMaxLength)
            column.length = kMaxLength;
        else
            column.length = std::max(column.length, other->length);
    }

    const StatementToken &at(qsizetype i) const { return m_tokens[i]; }
    // The index after the group opened at i: past its ) or, for CASE, its END.
    qsizetype skipGroup(qsizetype i, qsizetype end) const
    {
        // A ( whose ) lies inside end is skipped whole; an unmatched one, or one closed past end,
        // counts as a single token.
        if (at(i).isSymbol(u'(') && m_closing[i] >= 0 && m_closing[i] < end)
            return m_closing[i] + 1;
        // depth counts nested CASEs and parentheses are jumped whole, so CASE WHEN x THEN CASE ...
        // END END returns past the second END; a CASE with no END here falls back to one token.
        if (at(i).is("CASE")) {
            int depth = 0;
            for (qsizetype j = i; j < end; ++j) {
                if (at(j).isSymbol(u'(') && m_closing[j] >= 0 && m_closing[j] < end) {
                    j = m_closing[j];
                } else if (at(j).is("CASE")) {
                    ++depth;
                } else if (at(j).is("END") && --depth == 0) {
                    return j + 1;
                }
            }
        }
        return i + 1;
    }
    // The first top-level token in [begin, end) that is one of the words, or end.
    qsizetype findTop(qsizetype begin, qsizetype end, std::initializer_list<const char16_t *> words) const
    {
        // Groups are skipped, so a FROM inside a subquery or a CASE is never matched.
        for (qsizetype i = begin; i < end;) {
            if (at(i).kind == Kind::Word && oneOf(at(i).upper, words))
                return i;
            i = skipGroup(i, end);
        }
        return end;
    }
    // Empty parts are kept: "a,,b" gives three ranges, one empty, and an empty r gives one empty
    // range; callers skip or refuse them.
    QList<Range> splitTop(Range r, char16_t separator) const
    {
        QList<Range> parts;
        qsizetype from = r.begin;
        for (qsizetype i = r.begin; i < r.end;) {
            if (at(i).isSymbol(separator)) {
                parts.append({from, i});
                from = i + 1;
                ++i;
                continue;
            }
            i = skipGroup(i, r.end);
        }
        parts.append({from, r.end});
        return parts;
    }

    Query parseQuery(Range r);
    void parseItems(Range r, Query &query) const;
    void parseSources(Range r, Query &query);
    std::optional<Column> typeOf(Range r, const Query &scope, int depth);
    std::optional<Column> arithmetic(Range r, const Query &scope, int depth);
    std::optional<Column> primary(Range r, const Query &scope, int depth);
    std::optional<Column> function(const QString &name, Range args, const Query &scope, int depth);
    std::optional<Column> caseType(Range r, const Query &scope, int depth);
    std::optional<Column> resolve(const QString &qualifier, const QString &name, const Query &scope, int depth);
    std::optional<Column> literal(const StatementToken &t) const;
    std::optional<Column> typeNamed(Range r, int defaultLength) const;
    bool isNullLiteral(Range r) const { return r.end - r.begin == 1 && at(r.begin).is("NULL"); }

    const QList<StatementToken> m_tokens;
    const QList<qsizetype> m_closing;
    const ParameterTypes &m_parameters;
    QHash<QString, Range> m_withQueries; // WITH names, upper case
};

// Bounds typeOf and resolve recursion, so a WITH query naming itself or very deep nesting ends
// with no type.
constexpr int kMaxDepth = 32;

Query Typer::parseQuery(Range r)
{
    Query query;
    qsizetype i = r.begin;
    // Each WITH entry is a name, an optional column list, an optional AS and a parenthesized body,
    // whose inner range is recorded; a malformed entry ends with an invalid query.
    if (i < r.end && at(i).is("WITH")) {
        ++i;
        while (i < r.end && at(i).isName()) {
            const QString name = at(i).name().toUpper();
            ++i;
            if (i < r.end && at(i).isSymbol(u'('))
                i = skipGroup(i, r.end); // the column list
            if (i < r.end && at(i).is("AS"))
                ++i;
            if (i >= r.end || !at(i).isSymbol(u'(') || m_closing[i] < 0 || m_closing[i] >= r.end)
                return query;
            m_withQueries.insert(name, {i + 1, m_closing[i]});
            i = m_closing[i] + 1;
            // A comma continues the WITH list; anything else starts the main query.
            if (i < r.end && at(i).isSymbol(u','))
                ++i;
            else
                break;
        }
    }
    // (SELECT ...) UNION ...: the first part's columns
    while (i < r.end && at(i).isSymbol(u'(') && m_closing[i] > i)
        r.end = m_closing[i], ++i;
    // An opening ( around the first part was entered above with r.end cut to its ), so "(SELECT a
    // FROM t) UNION SELECT b" reads only SELECT a FROM t.
    if (i >= r.end || !at(i).is("SELECT"))
        return query;
    ++i;
    if (i < r.end && (at(i).is("ALL") || at(i).is("DISTINCT")))
        ++i;
    if (i < r.end && at(i).is("TOP")) {
        // TOP's count is one token or a parenthesized group; TOP with nothing after it ends the
        // range.
        i = i + 1 < r.end ? skipGroup(i + 1, r.end) : r.end;
        if (i < r.end && at(i).is("PERCENT"))
            ++i;
        if (i + 1 < r.end && at(i).is("WITH") && at(i + 1).is("TIES"))
            i += 2;
    }
    // The select list ends at the first top-level clause word; subqueries inside items are
    // skipped.
    const qsizetype itemsEnd = findTop(i, r.end,
                                       {u"FROM", u"INTO", u"WHERE", u"GROUP", u"HAVING", u"ORDER", u"UNION", u"EXCEPT",
                                        u"INTERSECT", u"OPTION", u"FOR"});
    parseItems({i, itemsEnd}, query);
    // FROM is searched from itemsEnd, so SELECT a INTO x FROM t still finds its source.
    const qsizetype from = findTop(itemsEnd, r.end, {u"FROM"});
    if (from < r.end) {
        const qsizetype sourcesEnd =
            findTop(from + 1, r.end,
                    {u"WHERE", u"GROUP", u"HAVING", u"ORDER", u"UNION", u"EXCEPT", u"INTERSECT", u"OPTION", u"FOR"});
        parseSources({from + 1, sourcesEnd}, query);
    }
    query.valid = !query.items.isEmpty();
    return query;
}

void Typer::parseItems(Range r, Query &query) const
{
    // Alias forms are tried in order: expr AS name or AS 'text'; expr name after a non-symbol
    // token, as in price * 2 total; (...) name; name = expr, which excludes @variable assignment.
    for (const Range part : splitTop(r, u',')) {
        if (part.isEmpty())
            continue;
        Item item;
        item.expression = part;
        const qsizetype size = part.end - part.begin;
        const StatementToken &last = at(part.end - 1);
        if (size >= 3 && at(part.end - 2).is("AS") && (last.isName() || last.kind == Kind::Text)) {
            // The quotes of a text alias are cut: 'Total' gives Total.
            item.name = last.kind == Kind::Text ? last.text.mid(1, last.text.size() - 2) : last.name();
            item.expression.end = part.end - 2;
        } else if (size >= 2 && last.isName() && !(last.kind == Kind::Word && isReserved(last.upper)) &&
                   !at(part.end - 2).isSymbol(u'.') && at(part.end - 2).kind != Kind::Symbol) {
            item.name = last.name();
            item.expression.end = part.end - 1;
        } else if (size >= 2 && at(part.end - 2).isSymbol(u')') && last.isName() &&
                   !(last.kind == Kind::Word && isReserved(last.upper))) {
            item.name = last.name();
            item.expression.end = part.end - 1;
        } else if (size >= 3 && at(part.begin + 1).isSymbol(u'=') && at(part.begin).isName() &&
                   !at(part.begin).text.startsWith(u'@')) {
            item.name = at(part.begin).name();
            item.expression.begin = part.begin + 2;
        }
        const Range e = item.expression;
        // A lone * or one ending in .* is a star item; for t.* the qualifier is t, and for s.t.*
        // it is t.
        if (at(e.end - 1).isSymbol(u'*') && (e.end - e.begin == 1 || at(e.end - 2).isSymbol(u'.'))) {
            item.star = true;
            if (e.end - e.begin >= 3)
                item.starQualifier = at(e.end - 3).name();
        } else if (item.name.isEmpty()) {
            // a column reference keeps the column's name; an expression has none
            bool reference = true;
            // Names and dots must alternate starting with a name, and the count must be odd: t.col
            // keeps col, while a + b or @v get no name.
            for (qsizetype i = e.begin; i < e.end; ++i) {
                const bool namePlace = (i - e.begin) % 2 == 0;
                if (namePlace ? !(at(i).isName() && !at(i).text.startsWith(u'@')) : !at(i).isSymbol(u'.'))
                    reference = false;
            }
            if (reference && (e.end - e.begin) % 2 == 1)
                item.name = at(e.end - 1).name();
        }
        query.items.append(item);
    }
}

void Typer::parseSources(Range r, Query &query)
{
    // After a comma, JOIN or APPLY a new source is expected; other tokens such as ON conditions
    // are skipped, with parenthesized groups jumped so their commas start nothing.
    bool expectSource = true;
    for (qsizetype i = r.begin; i < r.end; ++i) {
        const StatementToken &t = at(i);
        if (t.isSymbol(u',') || t.is("JOIN") || t.is("APPLY")) {
            expectSource = true;
            continue;
        }
        if (!expectSource) {
            if (t.isSymbol(u'(') && m_closing[i] > i)
                i = m_closing[i];
            continue;
        }
        Source source;
        QString alias;
        // A derived table's body, its alias read just after.
        if (t.isSymbol(u'(') && m_closing[i] > i && m_closing[i] < r.end) {
            source.query = {i + 1, m_closing[i]};
            i = m_closing[i];
        } else if (t.isName()) {
            // Schema prefixes are passed over: dbo.t gives the table and default alias t.
            while (i + 2 < r.end && at(i + 1).isSymbol(u'.') && at(i + 2).isName())
                i += 2;
            source.table = at(i).name();
            alias = source.table;
            // The upper-cased name is matched against WITH names, so such a source is resolved
            // through the WITH body.
            const auto with = m_withQueries.constFind(source.table.toUpper());
            if (with != m_withQueries.cend())
                source.query = *with;
        } else {
            continue;
        }
        qsizetype next = i + 1;
        if (next < r.end && at(next).is("AS"))
            ++next;
        // An optional AS, then a name that is not reserved; t ON or t LEFT JOIN leave t as its own
        // alias.
        if (next < r.end && at(next).isName() && !(at(next).kind == Kind::Word && isReserved(at(next).upper))) {
            alias = at(next).name();
            i = next;
        }
        // Aliases are keyed upper case; a repeated alias replaces the earlier source in the hash
        // but is listed twice in order.
        query.sources.insert(alias.toUpper(), source);
        query.order.append(alias.toUpper());
        expectSource = false;
    }
}

std::optional<Column> Typer::typeOf(Range r, const Query &scope, int depth)
{
    if (r.isEmpty() || depth > kMaxDepth)
        return std::nullopt;
    return arithmetic(r, scope, depth + 1);
}

// a + b - c, then a * b / c: SQL Server's precedence of types decides; + of texts joins them.
std::optional<Column> Typer::arithmetic(Range r, const Query &scope, int depth)
{
    // Tells binary from unary: + or - is an operator only after a token that can end an operand (a
    // ), a non-reserved word, a number, text or parameter, END or NULL), so a * -b splits at *
    // alone.
    const auto isOperandEnd = [this](qsizetype i) {
        const StatementToken &t = at(i);
        if (t.kind == Kind::Symbol)
            return t.isSymbol(u')');
        return t.kind != Kind::Word || !isReserved(t.upper) || t.is("END") || t.is("NULL");
    };
    // The lower-precedence +, - split first, leaving *, / and % inside operands; the first group
    // that splits decides: a + b * c gives a and b * c.
    for (const QList<char16_t> &operators : {QList<char16_t>{u'+', u'-'}, QList<char16_t>{u'*', u'/', u'%'}}) {
        QList<Range> operands;
        bool plus = false;
        qsizetype from = r.begin;
        for (qsizetype i = r.begin; i < r.end;) {
            const StatementToken &t = at(i);
            if (i > from && t.kind == Kind::Symbol && t.text.size() == 1 && operators.contains(t.text[0]) &&
                isOperandEnd(i - 1)) {
                plus = plus || t.text[0] == u'+';
                operands.append({from, i});
                from = i + 1;
                ++i;
                continue;
            }
            i = skipGroup(i, r.end);
        }
        if (operands.isEmpty())
            continue;
        operands.append({from, r.end});
        QList<std::optional<Column>> types;
        bool anyText = false;
        bool allText = true;
        for (const Range operand : operands) {
            types.append(isNullLiteral(operand) ? std::nullopt : typeOf(operand, scope, depth));
            anyText = anyText || isText(types.last());
            allText = allText && (!types.last() || isText(types.last()));
        }
        // + over text or NULL operands, with at least one text, joins them; otherwise the operand
        // type of highest precedence wins, a NULL operand giving none.
        if (plus && anyText && allText)
            return concatenation(types);
        std::optional<Column> result;
        for (const std::optional<Column> &type : std::as_const(types))
            result = higher(result, type);
        return result;
    }
    return primary(r, scope, depth);
}

std::optional<Column> Typer::primary(Range r, const Query &scope, int depth)
{
    const StatementToken &first = at(r.begin);
    const qsizetype size = r.end - r.begin;
    // A leading sign or ~ takes the type of what follows.
    if (first.isSymbol(u'-') || first.isSymbol(u'+') || first.isSymbol(u'~'))
        return typeOf({r.begin + 1, r.end}, scope, depth);
    // The whole range in one pair of parentheses: a subquery gives its first item's type in its
    // own scope, anything else its inner expression's type.
    if (first.isSymbol(u'(') && m_closing[r.begin] == r.end - 1) {
        const Range inner{r.begin + 1, r.end - 1};
        if (!inner.isEmpty() && (at(inner.begin).is("SELECT") || at(inner.begin).is("WITH"))) {
            const Query sub = parseQuery(inner);
            if (!sub.valid || sub.items.first().star)
                return std::nullopt;
            return typeOf(sub.items.first().expression, sub, depth);
        }
        return typeOf(inner, scope, depth);
    }
    if (first.is("CASE") && skipGroup(r.begin, r.end) == r.end)
        return caseType(r, scope, depth);
    if (size == 1) {
        if (first.kind == Kind::Parameter || first.text.startsWith(u'@')) {
            // "@p" and "@@x" drop their @ or @@ and are upper-cased for the lookup; an unknown
            // name gives none.
            const QString name = first.text.mid(first.text.startsWith(QLatin1String("@@")) ? 2 : 1).toUpper();
            const auto found = m_parameters.constFind(name);
            return found == m_parameters.cend() ? std::nullopt : std::optional<Column>(*found);
        }
        if (first.is("CURRENT_TIMESTAMP"))
            return column(SqlType::DateTime);
        if (first.is("NULL"))
            return column(SqlType::Int);
        if (first.isName())
            return resolve(QString(), first.name(), scope, depth);
        return literal(first);
    }
    // schema.function(...) or function(...)
    qsizetype name = r.begin;
    // Schema prefixes are passed over: dbo.f(x) leaves name on f.
    while (name + 2 < r.end && at(name).isName() && at(name + 1).isSymbol(u'.') && at(name + 2).isName())
        name += 2;
    // A call only when its ( closes at the range's end.
    if (name + 1 < r.end && at(name).kind == Kind::Word && at(name + 1).isSymbol(u'(') &&
        m_closing[name + 1] == r.end - 1) {
        return function(at(name).upper, {name + 2, r.end - 1}, scope, depth);
    }
    // a.b or s.a.b: the qualifier is the token two before the last.
    if (name == r.end - 1 && at(name).isName() && size >= 3)
        return resolve(at(name - 2).name(), at(name).name(), scope, depth);
    return std::nullopt;
}

std::optional<Column> Typer::literal(const StatementToken &t) const
{
    if (t.kind == Kind::Number) {
        // A dot or an exponent makes a float; a whole number above int's maximum, such as
        // 2147483648, is bigint. A minus sign arrives as a unary operator, so value is not
        // negative here.
        if (t.text.contains(u'.') || t.text.contains(u'e', Qt::CaseInsensitive))
            return column(SqlType::Float);
        bool ok = false;
        const qint64 value = t.text.toLongLong(&ok);
        return column(ok && value <= 2147483647 ? SqlType::Int : SqlType::BigInt);
    }
    if (t.kind == Kind::Text)
        return text(int(t.text.size()) - 2);
    if (t.kind == Kind::NText)
        return text(int(t.text.size()) - 3);
    return std::nullopt;
}

// The type named at the start of r: int, nvarchar(50), decimal(10, 2), varchar(max).
std::optional<Column> Typer::typeNamed(Range r, int defaultLength) const
{
    if (r.isEmpty() || !at(r.begin).isName())
        return std::nullopt;
    QString length;
    // The length comes from the token after (, so decimal(10, 2) passes "10"; without one,
    // defaultLength is used.
    if (r.begin + 2 < r.end && at(r.begin + 1).isSymbol(u'('))
        length = at(r.begin + 2).text;
    if (length.isEmpty())
        length = QString::number(defaultLength);
    return columnOfTypeName(at(r.begin).name(), length);
}

std::optional<Column> Typer::function(const QString &name, Range args, const Query &scope, int depth)
{
    const QList<Range> list = splitTop(args, u',');
    if (oneOf(name, {u"CAST", u"TRY_CAST"})) {
        const qsizetype as = findTop(args.begin, args.end, {u"AS"});
        // 30 is SQL Server's length for a character type cast without one. Without a top-level AS,
        // as equals args.end, the range is empty and no type results.
        return typeNamed({as + 1, args.end}, 30);
    }
    if (oneOf(name, {u"CONVERT", u"TRY_CONVERT"}))
        return list.isEmpty() ? std::nullopt : typeNamed(list[0], 30);
    QList<std::optional<Column>> arguments;
    for (Range r : list) {
        // COUNT(DISTINCT x) is typed from x.
        if (!r.isEmpty() && (at(r.begin).is("DISTINCT") || at(r.begin).is("ALL")))
            ++r.begin;
        // An empty or NULL argument keeps its position with no type, so functionResult sees every
        // argument slot.
        arguments.append(r.isEmpty() || isNullLiteral(r) ? std::nullopt : typeOf(r, scope, depth));
    }
    return functionResult(name, arguments);
}

// CASE ... WHEN ... THEN a ... ELSE b END: the branches' type of highest precedence; NULL branches
// give none.
std::optional<Column> Typer::caseType(Range r, const Query &scope, int depth)
{
    std::optional<Column> result;
    qsizetype branch = -1;
    // branch marks the start of the current THEN or ELSE result; each WHEN, ELSE or the END closes
    // it, and the WHEN conditions are never typed. CASE WHEN a THEN 1 ELSE 2.5 END combines int
    // and float by precedence.
    const auto take = [&](qsizetype end) {
        if (branch >= 0 && !isNullLiteral({branch, end}))
            result = higher(result, typeOf({branch, end}, scope, depth));
        branch = -1;
    };
    // The loop stops before the final END, which closes the last branch.
    for (qsizetype i = r.begin + 1; i < r.end - 1;) {
        const StatementToken &t = at(i);
        if (t.is("WHEN") || t.is("ELSE")) {
            take(i);
            if (t.is("ELSE"))
                branch = i + 1;
            ++i;
            continue;
        }
        if (t.is("THEN")) {
            branch = i + 1;
            ++i;
            continue;
        }
        i = skipGroup(i, r.end - 1);
    }
    take(r.end - 1);
    return result;
}

// A column by name in the scope's FROM sources: a table's column, or a query source's item (found by
// its name, or through its * items).
std::optional<Column> Typer::resolve(const QString &qualifier, const QString &name, const Query &scope, int depth)
{
    if (depth > kMaxDepth)
        return std::nullopt;
    // An unqualified name searches the sources in FROM order and the first hit wins; a qualified
    // one searches only that alias.
    QStringList aliases = scope.order;
    if (!qualifier.isEmpty())
        aliases = QStringList{qualifier.toUpper()};
    for (const QString &alias : std::as_const(aliases)) {
        const auto found = scope.sources.constFind(alias);
        if (found == scope.sources.cend())
            continue;
        if (found->query.isEmpty()) {
            if (std::optional<Column> type = acsColumnType(found->table, name))
                return type;
            continue;
        }
        // A query source is parsed again on each lookup; its items are matched by name ignoring
        // case, then through its star items, whose qualifier limits the inner search to that
        // source.
        const Query inner = parseQuery(found->query);
        for (const Item &item : inner.items) {
            if (!item.star && item.name.compare(name, Qt::CaseInsensitive) == 0)
                return typeOf(item.expression, inner, depth + 1);
        }
        for (const Item &item : inner.items) {
            if (!item.star)
                continue;
            if (std::optional<Column> type = resolve(item.starQualifier, name, inner, depth + 1))
                return type;
        }
    }
    return std::nullopt;
}

} // namespace

QList<SelectItem> typeSelectList(const QString &tsql, const ParameterTypes &parameters)
{
    // A fresh Typer per call, so WITH names from one statement never reach another.
    return Typer(tsql, parameters).run();
}

} // namespace tdsd
