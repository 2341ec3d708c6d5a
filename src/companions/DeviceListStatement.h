#pragma once

#include <QStringList>

namespace db {
class Connection;
}

namespace companions {

// The devices offered in the companion window: those with a name and a log event dated yesterday or
// today by the database server's clock, sorted by name. It does not depend on the chosen days.
//
// The days are a plain range of the event's date and time, from yesterday's midnight up to
// tomorrow's, not a comparison of each event's date: the engine then seeks the log's date-and-time
// index instead of converting every event of the log. The devices of those events are gathered first,
// so that each device's name is looked up once instead of once per event.
class DeviceListStatement
{
public:
    static QStringList statementLines();
    // The names in the order returned; two devices of the same name give two equal entries.
    static QStringList load(db::Connection &connection);
};

} // namespace companions
