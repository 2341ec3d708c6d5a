#pragma once

#include <optional>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace muster {

// Which way a device lets people pass: in, out, or from one part of the site to another.
enum class Direction { Entry, Exit, Inside };

QString directionText(Direction direction); // "Вход", "Выход", "Внутри"
std::optional<Direction> directionFromText(const QString &text);
// What a device's name suggests until the operator chooses: «вход» or «выход» in it, in any case.
Direction proposedDirection(const QString &deviceName);

struct NamedDevice
{
    QString id; // the device's resource id, as the log's DriverID holds it
    QString name;
};

// The devices that appear in the log and have a name, by name.
QStringList namedDevicesStatement();
QList<NamedDevice> loadNamedDevices(db::Connection &connection);

// The directions the operator chose, kept in the settings file under [DeviceDirections], one key
// per device id. A device without a stored choice has none here: the dialog proposes one, the
// muster list leaves it out.
class DeviceDirections
{
public:
    static const QString kSection;

    static DeviceDirections read();
    // Replaces the stored choices of these devices (one write of the file).
    static void write(const QList<std::pair<QString, Direction>> &choices);

    std::optional<Direction> stored(const QString &deviceId) const;
    Direction shown(const NamedDevice &device) const; // stored, or proposed by the name
    QStringList devicesGoing(Direction direction) const;

private:
    QHash<QString, Direction> m_stored; // by upper-case id
};

} // namespace muster
