/*
 * Maps device directions to and from the Russian words kept in the settings file, proposes a
 * direction from a device's name, lists the named devices found in the log, and loads and saves
 * the operator's choices. DeviceDirections::read builds a hash keyed by upper-case device id from
 * those [DeviceDirections] keys whose value parses. stored and shown look ids up the same way, so
 * letter case in the file or in the caller makes no difference. write sends each choice back as
 * its word, and devicesGoing gives the sorted ids of one direction, which feed the muster
 * statement.
 */
#include "muster/DeviceDirections.h"

#include "app/IniFile.h"
#include "app/Paths.h"
#include "db/Query.h"

namespace muster {

const QString DeviceDirections::kSection = QStringLiteral("DeviceDirections");

namespace {

struct Named
{
    Direction direction;
    QString text;
};

// One table serves both directions of the mapping, so the words written and the words parsed stay
// the same.
const Named kDirections[] = {{Direction::Entry, QStringLiteral("Вход")},
                             {Direction::Exit, QStringLiteral("Выход")},
                             {Direction::Inside, QStringLiteral("Внутри")}};

} // namespace

QString directionText(Direction direction)
{
    for (const Named &named : kDirections) {
        if (named.direction == direction)
            return named.text;
    }
    // Not reached for the three enum values; an empty text would not parse back to any direction.
    return {};
}

std::optional<Direction> directionFromText(const QString &text)
{
    for (const Named &named : kDirections) {
        // The input is trimmed and compared without case, so " вход " still gives Entry; an
        // unknown word gives nullopt.
        if (named.text.compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return named.direction;
    }
    return std::nullopt;
}

Direction proposedDirection(const QString &deviceName)
{
    // «выход» does not hold «вход»; a name with both ("Вход/выход") or neither proposes nothing.
    const bool in = deviceName.contains(QStringLiteral("вход"), Qt::CaseInsensitive);
    const bool out = deviceName.contains(QStringLiteral("выход"), Qt::CaseInsensitive);
    // Example: "Турникет вход" gives in true and out false, so Entry; "Вход/выход" gives both
    // true, so Inside.
    if (in == out)
        return Direction::Inside;
    return in ? Direction::Entry : Direction::Exit;
}

QStringList namedDevicesStatement()
{
    // DISTINCT DriverID keeps one row a device however many log rows it has; the inner join drops
    // devices without a Name property.
    return {QStringLiteral("SELECT p1._idResource AS DeviceID, p1.Value AS DeviceName "),
            QStringLiteral("FROM (SELECT DISTINCT DriverID FROM Log) l1 "),
            QStringLiteral("INNER JOIN Property p1 ON p1._idResource = l1.DriverID AND p1.PropertyName = 'Name' "),
            QStringLiteral("ORDER BY p1.Value")};
}

QList<NamedDevice> loadNamedDevices(db::Connection &connection)
{
    db::Query query(connection);
    query.setSql(namedDevicesStatement());
    query.open();
    QList<NamedDevice> devices;
    while (query.next())
        devices << NamedDevice{query.string(QStringLiteral("DeviceID")), query.string(QStringLiteral("DeviceName"))};
    return devices;
}

DeviceDirections DeviceDirections::read()
{
    const app::IniFile ini(app::Paths::settingsFile());
    DeviceDirections directions;
    for (const QString &id : ini.keys(kSection)) {
        // Keys whose value is not one of the three words are skipped, so such a device counts as
        // having no choice.
        if (const auto direction = directionFromText(ini.readString(kSection, id, QString())))
            directions.m_stored.insert(id.toUpper(), *direction);
    }
    return directions;
}

void DeviceDirections::write(const QList<std::pair<QString, Direction>> &choices)
{
    app::IniFile ini(app::Paths::settingsFile());
    for (const auto &[id, direction] : choices)
        ini.writeString(kSection, id, directionText(direction));
    ini.flush();
}

std::optional<Direction> DeviceDirections::stored(const QString &deviceId) const
{
    // Upper-cased like the keys in read, so "ab12" finds a choice stored under "AB12".
    const auto found = m_stored.constFind(deviceId.toUpper());
    return found == m_stored.cend() ? std::nullopt : std::optional<Direction>(*found);
}

Direction DeviceDirections::shown(const NamedDevice &device) const
{
    // value_or computes the proposal even when a choice is stored, but the stored choice wins.
    return stored(device.id).value_or(proposedDirection(device.name));
}

QStringList DeviceDirections::devicesGoing(Direction direction) const
{
    QStringList ids;
    for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it) {
        if (*it == direction)
            ids << it.key();
    }
    // Sorted because QHash order is unspecified; the ids then bind in a stable order.
    ids.sort();
    return ids;
}

} // namespace muster
