/*
 * Builds T-SQL text by putting the caller's column or expression into fixed templates. Arguments
 * are inserted as they stand, so they must already be SQL expressions.
 */
#include "db/EmployeeExpressions.h"

namespace db::employee_expressions {

namespace {

QString lastLetter(const QString &patronymic)
{
    // Trimming first keeps trailing blanks, such as char padding, from hiding the last letter.
    return QStringLiteral("RIGHT(ltrim(rtrim(%1)), 1)").arg(patronymic);
}

} // namespace

QString ageInYears(const QString &birthDate)
{
    const QString years = QStringLiteral("DATEDIFF(YEAR, %1, GETDATE())").arg(birthDate);
    // Born 2000-06-10, today 2024-03-01: the year difference is 24, today less 24 years is
    // 2000-03-01, which is before the birth date, so the age is 23.
    return QStringLiteral("(%2 - CASE WHEN DATEDIFF(DAY, %1, DATEADD(YEAR, -%2, GETDATE())) < 0 THEN 1 ELSE 0 END)")
        .arg(birthDate, years);
}

QString genderLetter(const QString &patronymic)
{
    return QStringLiteral("case %1 when N'а' then N'Ж' when N'ч' then N'М' else N'?' end").arg(lastLetter(patronymic));
}

QString genderNumber(const QString &patronymic, int otherwise)
{
    return QStringLiteral("case %1 when N'а' then 2 when N'ч' then 1 else %2 end").arg(lastLetter(patronymic)).arg(otherwise);
}

} // namespace db::employee_expressions
