#pragma once

#include <QString>

namespace db {

// T-SQL expressions over an employee row that several statements select, written once so the
// search's table, the card and the employee report cannot disagree. Each runs on SQL Server as it
// stands and on the embedded database through the dialect.
namespace employee_expressions {

// The age in whole years as people count it: the years between the birth date and today, one less
// while this year's birthday is still to come. Today is moved back by those years the way the
// search by age moves it (a 29 February that the year lacks becomes the 28th), so the age shown is
// the age the search finds: someone born on 29 February turns 30 on 1 March of a common year.
// NULL without a birth date.
QString ageInYears(const QString &birthDate);

// 'Ж' when the patronymic ends in "а", 'М' when it ends in "ч", '?' otherwise. Unicode literals,
// since plain ones become "?" on a server whose default collation is not Cyrillic.
QString genderLetter(const QString &patronymic);

// 2 for a woman, 1 for a man, `otherwise` for a patronymic that tells neither: the gender criterion.
QString genderNumber(const QString &patronymic, int otherwise);

} // namespace employee_expressions

} // namespace db
