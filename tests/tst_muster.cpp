// ctest-label: db
// Who is on site: the device directions the operator keeps in the settings file, and the muster
// statement on a fixture site with one employee a case.
#include "app/Error.h"
#include "app/IniFile.h"
#include "app/Paths.h"
#include "db/Connection.h"
#include "muster/DeviceDirections.h"
#include "muster/MusterStatement.h"
#include "support/AcsFixture.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QTest>

using muster::Direction;

namespace {

QString device(int n)
{
    return QStringLiteral("{00000000-0000-0000-0000-00000000D%1}").arg(n, 3, 10, QLatin1Char('0'));
}

const QDateTime kSince(QDate(2024, 8, 23), QTime(9, 0));
const QDateTime kNow(QDate(2024, 8, 24), QTime(9, 0));

} // namespace

class TestMuster : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void proposedDirection_data();
    void proposedDirection();
    void directionsKeptBesideOtherSettings();
    void namedDevicesOfTheLog();
    void onSiteCases();
    void noEntryDeviceIsRefused();

private:
    QList<muster::OnSite> onSite(const QStringList &entries, const QStringList &exits, const QDateTime &since = kSince);

    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
};

void TestMuster::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_file = createAcsFixture(m_env->folder() + QStringLiteral("/muster.sqlite"), {QStringLiteral("muster.sql")});
}

QList<muster::OnSite> TestMuster::onSite(const QStringList &entries, const QStringList &exits, const QDateTime &since)
{
    db::Connection connection;
    connection.setConnectionString(testConnectionString(m_file));
    return muster::MusterStatement(entries, exits, since, kNow).read(connection);
}

void TestMuster::proposedDirection_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("direction");
    QTest::newRow("entry") << "Проходная вход" << int(Direction::Entry);
    QTest::newRow("exit, upper case") << "ПРОХОДНАЯ ВЫХОД" << int(Direction::Exit);
    QTest::newRow("word inside another") << "Входная группа" << int(Direction::Entry);
    QTest::newRow("both") << "Вход/выход" << int(Direction::Inside);
    QTest::newRow("neither") << "Лаборатория" << int(Direction::Inside);
}

void TestMuster::proposedDirection()
{
    QFETCH(QString, name);
    QFETCH(int, direction);
    QCOMPARE(int(muster::proposedDirection(name)), direction);
}

void TestMuster::directionsKeptBesideOtherSettings()
{
    TestEnvironment env;
    env.writeSettings("[Connect]\nServer=x\n[DeviceDirections]\n{00000000-0000-0000-0000-00000000d009}=Внутри\n"
                      "{00000000-0000-0000-0000-00000000D008}=непонятно\n");
    muster::DeviceDirections::write({{device(1), Direction::Entry}, {device(2), Direction::Exit}});
    const auto stored = muster::DeviceDirections::read();
    QCOMPARE(stored.devicesGoing(Direction::Entry), QStringList{device(1)});
    QCOMPARE(stored.devicesGoing(Direction::Exit), QStringList{device(2)});
    QCOMPARE(stored.stored(device(9)), std::optional<Direction>(Direction::Inside)); // ids match in any case
    QVERIFY(!stored.stored(device(8))); // a word it does not know is no choice
    // A device without a choice shows what its name proposes; a stored choice wins over the name.
    QCOMPARE(stored.shown({device(5), QStringLiteral("Склад вход")}), Direction::Entry);
    QCOMPARE(stored.shown({device(2), QStringLiteral("Склад вход")}), Direction::Exit);
    QCOMPARE(app::IniFile(app::Paths::settingsFile())
                 .readString(QStringLiteral("Connect"), QStringLiteral("Server"), QString()),
             QStringLiteral("x"));
}

void TestMuster::namedDevicesOfTheLog()
{
    db::Connection connection;
    connection.setConnectionString(testConnectionString(m_file));
    QStringList names;
    for (const muster::NamedDevice &named : muster::loadNamedDevices(connection))
        names << named.name;
    QCOMPARE(names, (QStringList{"Вход'); DELETE FROM Log; --", "Лаборатория", "Проходная вход", "Проходная ВЫХОД",
                                 "Склад вход"}));
}

// The cases of the fixture: entry only, entry then exit, exit only, a door inside after the entry,
// an entry before the period, two entries, removed, without a department, a device named like SQL,
// a device without a stored direction.
void TestMuster::onSiteCases()
{
    const QList<muster::OnSite> people = onSite({device(1), device(4)}, {device(2)});
    QStringList rows;
    for (const muster::OnSite &p : people) {
        rows << QStringList{p.department,
                            p.fullName,
                            p.entered.toString(QStringLiteral("dd HH:mm")),
                            p.entryDevice,
                            p.lastEvent.toString(QStringLiteral("dd HH:mm")),
                            p.lastDevice}
                    .join(u'|');
    }
    QCOMPARE(rows, (QStringList{
                       "Охрана|Дважды Дан Данович|24 08:30|Проходная вход|24 08:30|Проходная вход",
                       "Охрана|Кавычкин Зет Зетович|24 08:45|Вход'); DELETE FROM Log; --|24 08:45|Вход'); DELETE "
                       "FROM Log; --",
                       "Охрана|Лабов Лев Львович|24 07:30|Проходная вход|24 08:10|Лаборатория",
                       "Цех 1|Входов Иван Ильич|24 08:00|Проходная вход|24 08:00|Проходная вход",
                   }));
    QCOMPARE(people.first().tableNumber, QStringLiteral("6"));
    QCOMPARE(people.last().position, QStringLiteral("Слесарь"));

    // From an earlier start Ранний's entry counts too; with no exit device every entry stands.
    const QList<muster::OnSite> wider = onSite({device(1)}, {}, kSince.addDays(-1));
    QStringList names;
    for (const muster::OnSite &p : wider)
        names << p.fullName.section(u' ', 0, 0);
    QCOMPARE(names, (QStringList{"Дважды", "Лабов", "Входов", "Ранний", "Ушедший"}));
}

void TestMuster::noEntryDeviceIsRefused()
{
    QVERIFY_THROWS_EXCEPTION(velmora::Error, onSite({}, {device(2)}));
}

QTEST_MAIN(TestMuster)
#include "tst_muster.moc"
