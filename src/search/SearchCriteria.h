#pragma once

#include <QDate>
#include <QString>

namespace search {

// Everything the search reads from its dialog, as the operator left it.
struct SearchCriteria
{
    QString lastName;    // cxLookBoxFAM
    QString firstName;   // cxTextNam
    QString secondName;  // cxTextPar
    QString department;  // cxTextPodr: one name, or the chooser's list "|A|B|"
    QString position;    // cxLookBoxDolgnost
    QString tableNumber; // cxTextTabNumber
    bool substring = false; // cxCheckMaska: names and position match as parts
    bool removed = false;   // cxCheckIsRemoved: search the removed employees instead
    int genderIndex = -1;   // item index of cxBoxPaul: 1 men, 2 women, anything else both

    bool ageOn = false; // cxCheckVozrast
    int ageFrom = 10;
    int ageTo = 60;

    bool events = false; // cxCheckEvents: one row per pass event within the range
    QDate eventFrom;
    QString eventFromTime; // the time box's displayed text, "00:00:00"
    QDate eventTo;
    QString eventToTime;
};

} // namespace search
