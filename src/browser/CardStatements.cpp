/*
 * Builds the card's five statements once, on the first call, in a function-local static. C++
 * initialises that static exactly once, even when several threads call at the same time. Callers
 * share a const reference for the rest of the program's run. The parameter names in the lines must
 * match the names EmployeeCard binds.
 */
#include "browser/CardStatements.h"

namespace browser {

const CardStatements &cardStatements()
{
    // In the cards statement, modification types 0, 1 and 2 get status texts and any other type
    // gives null; a missing card type shows a fallback name. With a null end date, ' - '+EndDate
    // is null and concat treats it as empty, so the period shows the start date alone. Ordering by
    // type puts type 0 first.
    static const CardStatements statements{
        {
            QStringLiteral("SELECT a1.AssignmentModificationDateTime, case when a1.AssignmentModificationType = 0 "
                           "then N'Активный' when "),
            QStringLiteral("a1.AssignmentModificationType = 1 then N'Удален' when a1.AssignmentModificationType = 2 "
                           "then N'Утерян' end as KeysType, "),
            QStringLiteral("k1.KeyNumber, concat(cast(k1.StartDate as nvarchar),' - '+cast(k1.EndDate as nvarchar)) "
                           "as Cardperiod, "),
            QStringLiteral("case when c1.Name is null then N'Не определен' else c1.Name end AS CardName FROM "
                           "[AcsKey2EmployeeAssignment] a1 "),
            QStringLiteral("inner join [AcsKeys] k1 on a1.AcsKeyId = k1.[KeyNumber] "),
            QStringLiteral("left join [CardType] c1 on k1.CardTypeID = c1._id "),
            QStringLiteral("WHERE a1.EmployeeId = :_id ORDER BY AssignmentModificationType "),
        },
        {
            QStringLiteral("SELECT Description, [CountryCode]+'('+[CityCode]+')'+[Number] as Tlf from [PhoneNumbers] "),
            QStringLiteral("WHERE EmployeeId = :_id ORDER BY [PhoneOrder] "),
        },
        {
            QStringLiteral("SELECT EmployeeID, Photo FROM EmployeePhoto WHERE EmployeeImageType = :ImageType and "
                           "EmployeeID = :_id"),
        },
        {
            QStringLiteral("SELECT A.ENDDATE, AL1.NAME, AL1.DESCRIPTION FROM EmployeeGroupAcsAccessLevel A "),
            QStringLiteral("INNER JOIN AcsAccessLevel AL1 ON A.AcsAccessLevelID = AL1._ID "),
            QStringLiteral("WHERE A.EmployeeGroupID = :EmployeeGroupID "),
        },
        {
            QStringLiteral("SELECT A.ENDDATE, AL1.NAME, AL1.DESCRIPTION FROM EmployeeAcsAccessLevel A "),
            QStringLiteral("INNER JOIN AcsAccessLevel AL1 ON A.AcsAccessLevelID = AL1._ID "),
            QStringLiteral("WHERE A.EmployeeID = :EmployeeID "),
        },
    };
    return statements;
}

} // namespace browser
