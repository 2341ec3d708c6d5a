#pragma once

#include <QString>
#include <QVariant>

namespace browser {

// The cells of one result-table record that the employee card reads.
struct CardRecord
{
    QString id;       // employee id, a GUID in braces
    QString empGroup; // department name
    QString tabNumber;
    QString lastName;
    QString firstName;
    QString secondName;
    QString position;
    QString address;
    QString dateOfBirth; // the text the search stored
    QVariant vozrast;    // whole years; null without a birth date
    bool isLocked = false;
    QVariant accLevInherit;      // the employee takes the department's access levels; may be null
    QVariant groupAccLevInherit; // the department takes its parent's access levels; may be null
    QString empGroupId;
    QVariant parentId; // the department's parent; null at the top of the tree
};

} // namespace browser
