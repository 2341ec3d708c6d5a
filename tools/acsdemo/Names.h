#pragma once

#include <QString>

namespace acsdemo {

class Random;

// A person's name as an ACS operator types it. The patronymic is usually Russian (ending in
// -вич/-ич for men, -вна/-ична for women) but may end otherwise (оглы, кызы), be empty or be
// missing (a null QString), and a few records are typed in capitals or with trailing blanks.
struct PersonName
{
    QString lastName;
    QString firstName;
    QString secondName;
    bool female = false;

    QString fullName() const;
    // The initials a portrait shows: first name, then last name.
    QString initials() const;
};

PersonName makeName(Random &random);

} // namespace acsdemo
