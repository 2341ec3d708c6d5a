/*
 * Writes the site's reference tables into the SQLite file and collects their generated ids into a
 * Site, which later writers use to link people and events. writeSite fixes the order of the steps.
 * Departments look up levels in accessLevelIds, so access levels must be written first. Positions
 * walk the finished department list, so they come last. Each guid() and chance() call advances the
 * shared Random, so reordering steps or draws changes every id a given seed produces.
 */
#include "Site.h"

#include "Random.h"
#include "SqliteFile.h"
#include "TimeText.h"

#include <algorithm>
#include <map>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace acsdemo {

namespace {

// Splits a catalogue field on '|' and drops empty parts: "a||b|" gives a and b, and an empty field
// gives an empty list.
QStringList listOf(const char *text)
{
    return QString::fromUtf8(text).split(u'|', Qt::SkipEmptyParts);
}

std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Maps a level name to its catalogue index, which is also its index in Site::accessLevelIds
// because both lists are filled in catalogue order; an unknown name aborts the run.
int levelIndex(const QString &name)
{
    const auto levels = accessLevels();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (name == QString::fromUtf8(levels[i].name))
            return static_cast<int>(i);
    }
    throw std::runtime_error("unknown access level " + name.toStdString());
}

void writeDevices(SqliteFile &file, Random &random, Site &site)
{
    Statement property(file.handle(), "INSERT INTO Property (_idResource, PropertyName, Value) VALUES (?, ?, ?)");
    int address = 20;
    for (const DeviceSpec &device : devices()) {
        const QByteArray id = random.guid();
        site.deviceIds.push_back(id);
        if (device.named)
            property.textStatic(1, view(id)).text(2, "Name").text(3, device.label).step();
        property.textStatic(1, view(id)).text(2, "Model").text(3, device.model).step();
        property.textStatic(1, view(id))
            .text(2, "IpAddress")
            .text(3, QStringLiteral("192.168.10.%1").arg(address++))
            .step();
        property.textStatic(1, view(id))
            .text(2, "SerialNumber")
            .text(3, QString::number(random.between(100000, 999999)))
            .step();
    }
}

void writeAccessLevels(SqliteFile &file, Random &random, Site &site)
{
    Statement level(file.handle(), "INSERT INTO AcsAccessLevel (_ID, NAME, DESCRIPTION) VALUES (?, ?, ?)");
    for (const AccessLevelSpec &spec : accessLevels()) {
        site.accessLevelIds.push_back(random.guid());
        // The static bind points into the vector's last element; step() runs before the next
        // push_back can move it.
        level.textStatic(1, view(site.accessLevelIds.back())).text(2, spec.name).text(3, spec.description).step();
    }
    Statement cardType(file.handle(), "INSERT INTO CardType (_id, Name) VALUES (?, ?)");
    for (const char *name : cardTypes()) {
        site.cardTypeIds.push_back(random.guid());
        cardType.textStatic(1, view(site.cardTypeIds.back())).text(2, name).step();
    }
}

// Positions are shared by name between departments; the retired ones are kept as removed.
void writePositions(SqliteFile &file, Random &random, Site &site)
{
    // The map gives each distinct name one id, and order keeps first appearance, so rows are
    // written in catalogue order rather than sorted by name.
    std::map<QString, QByteArray> ids;
    std::vector<QString> order;
    for (Department &department : site.departments) {
        for (const QString &name : listOf(department.spec->positions)) {
            auto [it, added] = ids.try_emplace(name);
            if (added) {
                it->second = random.guid();
                order.push_back(name);
            }
            // A name used by several departments gets a single row, and each of those departments
            // holds the same id.
            department.positionIds.push_back(it->second);
        }
    }
    // A retired name that a department also uses reuses that id, so it is written once, with
    // IsRemoved set.
    std::vector<QString> retired;
    for (const PositionSpec &position : retiredPositions()) {
        const QString name = QString::fromUtf8(position.name);
        auto [it, added] = ids.try_emplace(name);
        if (added) {
            it->second = random.guid();
            order.push_back(name);
        }
        retired.push_back(name);
        site.retiredPositionIds.push_back(it->second);
    }
    Statement insert(file.handle(), "INSERT INTO EmployeePosition (_id, Name, IsRemoved) VALUES (?, ?, ?)");
    for (const QString &name : order) {
        const bool removed = std::find(retired.begin(), retired.end(), name) != retired.end();
        insert.textStatic(1, view(ids[name])).text(2, name).integer(3, removed ? 1 : 0).step();
    }
}

void writeDepartments(SqliteFile &file, Random &random, Site &site, QDate until)
{
    const auto specs = departments();
    for (const DepartmentSpec &spec : specs) {
        Department department;
        department.spec = &spec;
        department.id = random.guid();
        // Parents are looked up by index among the departments already built, so a parent index
        // not yet reached throws instead of reading past the end.
        if (spec.parent >= static_cast<int>(site.departments.size()))
            throw std::logic_error("a department must follow its parent");
        department.depth = spec.parent < 0 ? 0 : site.departments[std::size_t(spec.parent)].depth + 1;
        for (const QString &door : listOf(spec.innerDoors))
            department.doors.push_back(deviceIndex(door.toUtf8().constData()));
        site.departments.push_back(std::move(department));
    }

    Statement group(file.handle(),
                    "INSERT INTO EmployeeGroup (_id, Name, ParentID, IsRemoved, IsAccessLevelsInherited, "
                    "IsWorkSchedulesInherited) VALUES (?, ?, ?, ?, ?, ?)");
    Statement level(file.handle(),
                    "INSERT INTO EmployeeGroupAcsAccessLevel (EmployeeGroupID, AcsAccessLevelID, ENDDATE) "
                    "VALUES (?, ?, ?)");
    for (Department &department : site.departments) {
        const DepartmentSpec &spec = *department.spec;
        group.textStatic(1, view(department.id)).text(2, spec.name);
        if (spec.parent < 0)
            group.null(3);
        else
            group.textStatic(3, view(site.departments[std::size_t(spec.parent)].id));
        // A department inherits work schedules only if it also inherits levels, and then in about
        // 80% of cases.
        group.integer(4, spec.removed ? 1 : 0)
            .integer(5, spec.inheritsLevels ? 1 : 0)
            .integer(6, spec.inheritsLevels && random.chance(0.8) ? 1 : 0)
            .step();

        for (const QString &name : listOf(spec.levels)) {
            department.levels.push_back(levelIndex(name));
            level.textStatic(1, view(department.id))
                .textStatic(2, view(site.accessLevelIds[std::size_t(department.levels.back())]));
            // About 15% of a department's levels get an end date 30 to 900 days after until; the
            // rest stay open-ended with NULL.
            if (random.chance(0.15))
                level.text(3, DateTimeText(until.addDays(random.between(30, 900))).view());
            else
                level.null(3);
            level.step();
        }
        // People who keep levels of their own start from their department's nearest ones.
        if (department.levels.empty() && spec.parent >= 0)
            department.levels = site.departments[std::size_t(spec.parent)].levels;
    }
}

} // namespace

// The steps must keep this order; see the notes above.
Site writeSite(SqliteFile &file, Random &random, QDate until)
{
    Site site;
    writeDevices(file, random, site);
    writeAccessLevels(file, random, site);
    writeDepartments(file, random, site, until);
    writePositions(file, random, site);
    return site;
}

} // namespace acsdemo
