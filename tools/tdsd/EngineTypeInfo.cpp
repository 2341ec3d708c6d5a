/*
 * Answers sp_datatype_info and sp_datatype_info_100 from a fixed table of the types this server
 * answers in. It sends the twenty ODBC SQLGetTypeInfo columns and one row for each matching type.
 * It also reads the literal arguments of a procedure written in a batch, for batchProcedureCall.
 * answerTypeInfo picks each row's ODBC 2 or ODBC 3 code from the requested version, and it filters
 * rows by either code.
 */
#include "EngineTypeInfo.h"

#include "StatementTokens.h"

namespace tdsd {

namespace {

// One row of the type answer. The optional members and the null char pointers answer as empty
// values. odbc3 equals odbc2 except for the date and time rows.
struct TypeRow
{
    const char *name;
    int odbc2; // the ODBC 2 type code
    int odbc3; // the ODBC 3 code where it differs
    int precision;
    const char *prefix;
    const char *suffix;
    const char *createParams;
    int caseSensitive;
    int searchable;
    std::optional<int> unsignedAttribute;
    std::optional<int> minimumScale;
    std::optional<int> maximumScale;
    std::optional<int> sqlDataType;
    std::optional<int> dateTimeSub;
    std::optional<int> radix;
};

// The types this server answers in, in SQL Server's order: by ODBC code, the closest match first.
const TypeRow kTypes[] = {
    {"time", -154, -154, 16, "'", "'", "scale", 0, 3, std::nullopt, 0, 7, -154, 0, std::nullopt},
    {"uniqueidentifier", -11, -11, 36, "'", "'", nullptr, 0, 2, std::nullopt, std::nullopt, std::nullopt, -11,
     std::nullopt, std::nullopt},
    {"nvarchar", -9, -9, 4000, "N'", "'", "max length", 0, 3, std::nullopt, std::nullopt, std::nullopt, -9,
     std::nullopt, std::nullopt},
    {"bit", -7, -7, 1, nullptr, nullptr, nullptr, 0, 2, std::nullopt, 0, 0, -7, std::nullopt, std::nullopt},
    {"bigint", -5, -5, 19, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, -5, std::nullopt, 10},
    {"varbinary", -3, -3, 8000, "0x", nullptr, "max length", 0, 2, std::nullopt, std::nullopt, std::nullopt, -3,
     std::nullopt, std::nullopt},
    {"int", 4, 4, 10, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, 4, std::nullopt, 10},
    {"float", 6, 6, 53, nullptr, nullptr, nullptr, 0, 2, 0, std::nullopt, std::nullopt, 6, std::nullopt, 2},
    {"date", -9, 91, 10, "'", "'", nullptr, 0, 3, std::nullopt, std::nullopt, std::nullopt, 9, 1, std::nullopt},
    {"datetime", 11, 93, 23, "'", "'", nullptr, 0, 3, std::nullopt, 3, 3, 9, 3, std::nullopt},
    {"smalldatetime", 11, 93, 16, "'", "'", nullptr, 0, 3, std::nullopt, 0, 0, 9, 3, std::nullopt},
    {"datetime2", 11, 93, 27, "'", "'", "scale", 0, 3, std::nullopt, 0, 7, 9, 3, std::nullopt},
    {"varchar", 12, 12, 8000, "'", "'", "max length", 0, 3, std::nullopt, std::nullopt, std::nullopt, 12, std::nullopt,
     std::nullopt},
};

Column column(const char *name, SqlType type, int length = 0)
{
    return Column{QString::fromLatin1(name), type, length, true};
}

SqlValue text(const char *value)
{
    // A null pointer gives a default SqlValue, as a missing optional does in number().
    return value ? SqlValue{QString::fromLatin1(value)} : SqlValue{};
}

SqlValue number(std::optional<int> value)
{
    return value ? SqlValue{qint64(*value)} : SqlValue{};
}

} // namespace

// Normalizes the name the same way procedureOf does, so "[master].[dbo].[SP_DATATYPE_INFO_100]"
// matches.
bool isTypeInfoProcedure(const QString &name)
{
    QString plain = name.toLower();
    plain.remove(u'[').remove(u']');
    plain = plain.section(u'.', -1);
    return plain == u"sp_datatype_info" || plain == u"sp_datatype_info_100";
}

void answerTypeInfo(std::optional<qint64> dataType, std::optional<qint64> odbcVersion, ResultSink &sink)
{
    // smallint columns answer as int, the narrowest integer this server sends
    sink.columns({column("TYPE_NAME", SqlType::NVarChar, 128),
                  column("DATA_TYPE", SqlType::Int),
                  column("PRECISION", SqlType::Int),
                  column("LITERAL_PREFIX", SqlType::NVarChar, 32),
                  column("LITERAL_SUFFIX", SqlType::NVarChar, 32),
                  column("CREATE_PARAMS", SqlType::NVarChar, 32),
                  column("NULLABLE", SqlType::Int),
                  column("CASE_SENSITIVE", SqlType::Int),
                  column("SEARCHABLE", SqlType::Int),
                  column("UNSIGNED_ATTRIBUTE", SqlType::Int),
                  column("MONEY", SqlType::Int),
                  column("AUTO_INCREMENT", SqlType::Int),
                  column("LOCAL_TYPE_NAME", SqlType::NVarChar, 128),
                  column("MINIMUM_SCALE", SqlType::Int),
                  column("MAXIMUM_SCALE", SqlType::Int),
                  column("SQL_DATA_TYPE", SqlType::Int),
                  column("SQL_DATETIME_SUB", SqlType::Int),
                  column("NUM_PREC_RADIX", SqlType::Int),
                  column("INTERVAL_PRECISION", SqlType::Int),
                  column("USERTYPE", SqlType::Int)});
    // With no version, or any version below 3, the ODBC 2 codes are answered.
    const bool odbc3 = odbcVersion.value_or(2) >= 3;
    qint64 rows = 0;
    for (const TypeRow &t : kTypes) {
        const int code = odbc3 ? t.odbc3 : t.odbc2;
        // The filter compares both codes whatever the version. For example, data type 93 asked
        // under ODBC 2 answers datetime, smalldatetime and datetime2, each with DATA_TYPE 11. A
        // filter of 0 or none answers every row.
        if (dataType.value_or(0) != 0 && *dataType != t.odbc2 && *dataType != t.odbc3)
            continue;
        // NULLABLE is always 1 and MONEY always 0. AUTO_INCREMENT reuses the unsigned attribute,
        // so it is 0 for the numeric rows that set one and empty elsewhere.
        const QList<SqlValue> values = {text(t.name),
                                        qint64(code),
                                        qint64(t.precision),
                                        text(t.prefix),
                                        text(t.suffix),
                                        text(t.createParams),
                                        qint64(1),
                                        qint64(t.caseSensitive),
                                        qint64(t.searchable),
                                        number(t.unsignedAttribute),
                                        qint64(0),
                                        number(t.unsignedAttribute),
                                        text(t.name),
                                        number(t.minimumScale),
                                        number(t.maximumScale),
                                        number(t.sqlDataType),
                                        number(t.dateTimeSub),
                                        number(t.radix),
                                        SqlValue{},
                                        qint64(0)};
        // When the sink refuses a row, the answer ends without its DONE.
        if (!sink.row(values))
            return;
        ++rows;
    }
    sink.statementDone(rows);
}

// Each argument is an optional "@name =", then an optional minus sign, then one number, 'text',
// N'text', NULL or DEFAULT, followed by a comma or the end. Empty text gives true with no
// arguments.
bool literalArguments(const QString &text, QList<ProcedureArgument> *arguments)
{
    const QList<StatementToken> tokens = statementTokens(text);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        ProcedureArgument argument;
        if (i + 1 < tokens.size() && tokens[i].text.startsWith(u'@') && tokens[i + 1].isSymbol(u'=')) {
            argument.name = tokens[i].text;
            i += 2;
        }
        // "@a =" with nothing after it is no argument.
        if (i >= tokens.size())
            return false;
        bool negative = false;
        // A minus sign as the last token is not taken as a sign, so it then fails as a
        // non-literal.
        if (tokens[i].isSymbol(u'-') && i + 1 < tokens.size()) {
            negative = true;
            ++i;
        }
        const StatementToken &t = tokens[i];
        if (t.kind == db::SqlToken::Number) {
            bool ok = false;
            const qint64 value = t.text.toLongLong(&ok);
            // Integers stay integers ("-2" gives -2), and other numbers become doubles ("1.5"
            // gives 1.5).
            argument.value =
                ok ? SqlValue{negative ? -value : value} : SqlValue{t.text.toDouble() * (negative ? -1 : 1)};
        } else if (t.kind == db::SqlToken::Text || t.kind == db::SqlToken::NText) {
            const qsizetype skip = t.kind == db::SqlToken::NText ? 2 : 1;
            // The quotes and the N are dropped and doubled quotes collapse, so N'it''s' gives
            // "it's". NULL and DEFAULT leave the default value.
            argument.value =
                t.text.mid(skip, t.text.size() - skip - 1).replace(QStringLiteral("''"), QStringLiteral("'"));
        } else if (!t.is("NULL") && !t.is("DEFAULT")) {
            return false;
        }
        arguments->append(argument);
        if (i + 1 < tokens.size() && !tokens[i + 1].isSymbol(u','))
            return false;
        // This steps onto the comma, and the loop then steps past it, so a trailing comma is
        // accepted.
        ++i;
    }
    return true;
}

} // namespace tdsd
