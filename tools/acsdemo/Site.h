#pragma once

#include "Catalogue.h"

#include <QByteArray>
#include <QDate>
#include <vector>

namespace acsdemo {

class Random;
class SqliteFile;

struct Department
{
    const DepartmentSpec *spec = nullptr;
    QByteArray id;
    int depth = 0;                       // 0 at the top
    std::vector<QByteArray> positionIds; // in the catalogue's order; the first is the head's
    std::vector<int> levels;             // the nearest levels assigned up the tree
    std::vector<int> doors;              // device indexes of the inner doors
};

// The reference tables of the site, as written, with the ids the people and events refer to.
struct Site
{
    std::vector<Department> departments;
    std::vector<QByteArray> retiredPositionIds;
    std::vector<QByteArray> deviceIds;
    std::vector<QByteArray> accessLevelIds;
    std::vector<QByteArray> cardTypeIds;
};

// Writes departments, positions, devices with their properties, access levels (of the
// departments too) and card types.
Site writeSite(SqliteFile &file, Random &random, QDate until);

} // namespace acsdemo
