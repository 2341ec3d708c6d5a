// ctest-label: db
// The demo-site generator velmora-acsdemo: the database it writes holds what the program reads,
// in the storage forms it expects, and the command line fails cleanly.
#include "db/SqliteAcsFunctions.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Runs the demo-site generator as a child process once, with fixed arguments, into a temporary
// folder. It then opens the resulting SQLite file through Database, and every later test queries
// that one shared handle. Database::rows converts each cell by its own storage type, and value and
// count read the first cell of the first row. initTestCase must succeed first, because every other
// slot uses m_db and m_path. The last tests run the generator again with other outputs or bad
// arguments, and check exit codes, standard error and what is left on disk.
const QStringList fixtureArguments{
    QStringLiteral("--employees"), QStringLiteral("400"),        QStringLiteral("--days"), QStringLiteral("10"),
    QStringLiteral("--until"),     QStringLiteral("2024-08-23"), QStringLiteral("--seed"), QStringLiteral("7")};

// Outcome of one generator run. exitCode stays -1 when the run times out or crashes, so any
// comparison with 0 or 2 then fails.
struct Run
{
    int exitCode = -1;
    QString errors;
};

Run runGenerator(const QStringList &arguments)
{
    QProcess process;
    // The program's path is fixed at build time by the VELMORA_ACSDEMO macro.
    process.start(QStringLiteral(VELMORA_ACSDEMO), arguments);
    // Two-minute limit. On timeout the default Run is returned, with exit code -1 and no error
    // text.
    if (!process.waitForFinished(120'000))
        return {};
    // An abnormal exit reports -1 instead of Qt's exit code. Standard error is kept so that
    // failures can print it.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// SHA-256 of the whole file, used to compare generated databases byte for byte. A file that cannot
// be opened yields an empty array, so two unreadable paths compare equal.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData with a device reads it to the end.
    hash.addData(&file);
    return hash.result();
}

// The generated file opened read-only, as the program opens it, with the ACS collation.
class Database
{
public:
    explicit Database(const QString &path)
    {
        // Opened read-only so no test can alter the fixture the others share. A failure aborts the
        // whole run, since no test could proceed.
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
        QString error;
        // Registered so that statements using the program's ACS functions behave as they do in the
        // program itself.
        if (!db::registerAcsFunctions(m_handle, &error))
            qFatal("cannot register the ACS functions: %s", qPrintable(error));
    }
    // Copying is deleted, so the handle is closed exactly once, here.
    ~Database() { sqlite3_close(m_handle); }
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Every row of a statement, each as a list of values.
    QList<QVariantList> rows(const QString &sql) const
    {
        sqlite3_stmt *statement = nullptr;
        // A statement that fails to prepare fails the current test with the SQL and SQLite's
        // message, and yields no rows; count then sees 0.
        if (sqlite3_prepare_v2(m_handle, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
            const QByteArray message =
                (sql + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_handle))).toUtf8();
            QTest::qFail(message.constData(), __FILE__, __LINE__);
            return {};
        }
        QList<QVariantList> result;
        // Stops at the first result that is not a row, whether the statement is done or failed.
        // Step errors are not reported separately.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QVariantList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // Each cell is converted by its own storage type: integers become qint64, NULL
                // becomes an invalid QVariant and blobs become bytes. Text, and anything else, is
                // read through sqlite3_column_text as UTF-8.
                switch (sqlite3_column_type(statement, i)) {
                case SQLITE_INTEGER:
                    row << QVariant(qint64(sqlite3_column_int64(statement, i)));
                    break;
                case SQLITE_NULL:
                    row << QVariant();
                    break;
                case SQLITE_BLOB:
                    row << QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, i)),
                                      sqlite3_column_bytes(statement, i));
                    break;
                default:
                    row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)));
                }
            }
            result << row;
        }
        sqlite3_finalize(statement);
        return result;
    }

    // Returns an invalid QVariant when the statement gives no row or no column.
    QVariant value(const QString &sql) const
    {
        const auto all = rows(sql);
        return all.isEmpty() || all.first().isEmpty() ? QVariant() : all.first().first();
    }
    // An invalid value converts to 0, so a failed or empty query counts as zero.
    qint64 count(const QString &sql) const { return value(sql).toLongLong(); }

private:
    sqlite3 *m_handle = nullptr;
};

} // namespace

class TestAcsDemo : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the generated site.db stays available to every slot.
    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<Database> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("site.db"));
        // --out comes first, then 400 employees over 10 days ending 2024-08-23, with seed 7.
        const Run run = runGenerator(QStringList{QStringLiteral("--out"), m_path} + fixtureArguments);
        // The generator's standard error becomes the failure message.
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        m_db = std::make_unique<Database>(m_path);
    }

    void everyColumnTheProgramReads_data()
    {
        // Column names must match the declared spelling, including case such as _ID against _id,
        // because QStringList::contains compares case-sensitively.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // The table name doubles as the row name, and the column string is split on single spaces.
        const auto row = [](const char *table, const char *columns) {
            QTest::newRow(table) << QString::fromLatin1(table) << QString::fromLatin1(columns).split(u' ');
        };
        row("Employee", "_id LastName FirstName SecondName FullName ResidentialAddress PassportDateOfBirth TableNumber "
                        "Comment CreationDateTime ModificationDateTime IsLocked IsRemoved EmployeeGroupID "
                        "EmployeePositionID IsAccessLevelsInherited IsWorkSchedulesInherited");
        row("EmployeeGroup", "_id Name ParentID IsRemoved IsAccessLevelsInherited IsWorkSchedulesInherited");
        row("EmployeePosition", "_id Name IsRemoved");
        row("EmployeePhoto", "_ID EmployeeID Photo EmployeeImageType");
        row("Log", "_id DateTime Message Details EmployeeID DriverID");
        row("Property", "_idResource PropertyName Value");
        row("PhoneNumbers", "EmployeeId CountryCode CityCode Number Description PhoneOrder");
        row("AcsKey2EmployeeAssignment",
            "EmployeeId AcsKeyId AssignmentModificationType AssignmentModificationDateTime");
        row("AcsKeys", "KeyNumber StartDate EndDate CardTypeID");
        row("CardType", "_id Name");
        row("EmployeeAcsAccessLevel", "EmployeeID AcsAccessLevelID ENDDATE");
        row("EmployeeGroupAcsAccessLevel", "EmployeeGroupID AcsAccessLevelID ENDDATE");
        row("AcsAccessLevel", "_ID NAME DESCRIPTION");
    }

    void everyColumnTheProgramReads()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QStringList present;
        for (const auto &row : m_db->rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            present << row.at(1).toString();
        for (const QString &column : columns)
            QVERIFY2(present.contains(column), qPrintable(table + u'.' + column));
        // Each table must also hold at least one row, so that every read has something to return.
        QVERIFY2(m_db->count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) > 0, "the table is empty");
    }

    // Codes stay in their ranges and every value of each occurs, so each branch of the program has data.
    void codesInRange_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QList<qint64>>("values");
        // Each expression is placed after SELECT DISTINCT, so it carries its own FROM clause.
        const QList<qint64> flag{0, 1};
        QTest::newRow("employee removed") << "IsRemoved FROM Employee" << flag;
        QTest::newRow("employee locked") << "IsLocked FROM Employee" << flag;
        QTest::newRow("employee inherits") << "IsAccessLevelsInherited FROM Employee" << flag;
        QTest::newRow("group removed") << "IsRemoved FROM EmployeeGroup" << flag;
        QTest::newRow("group inherits") << "IsAccessLevelsInherited FROM EmployeeGroup" << flag;
        QTest::newRow("position removed") << "IsRemoved FROM EmployeePosition" << flag;
        QTest::newRow("image type") << "EmployeeImageType FROM EmployeePhoto" << flag;
        // All three card states must occur, and nothing else.
        QTest::newRow("card state") << "AssignmentModificationType FROM AcsKey2EmployeeAssignment"
                                    << QList<qint64>{0, 1, 2};
    }

    void codesInRange()
    {
        QFETCH(QString, expression);
        QFETCH(QList<qint64>, values);
        QList<qint64> found;
        // ORDER BY 1 sorts the distinct values ascending, so the expected lists are sorted. For
        // example, if no employee were locked, found would be {0}, which differs from {0, 1}.
        for (const auto &row :
             m_db->rows(QStringLiteral("SELECT DISTINCT ") + expression + QStringLiteral(" ORDER BY 1")))
            found << row.first().toLongLong();
        QCOMPARE(found, values);
    }

    void storageForms()
    {
        // Counts the rows where the condition is false. NOT of a NULL result is NULL, so rows
        // whose value is NULL are not counted as violations.
        const auto violations = [this](const char *table, const QString &condition) {
            return m_db->count(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NOT (%2)").arg(QLatin1String(table), condition));
        };
        // Template with %1 for the column: date, space, time and milliseconds, such as '2024-08-23
        // 17:05:09.123'. GLOB only checks digit ranges per position, not that the date exists.
        const QString dateTime = QStringLiteral("%1 GLOB '[12][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9] "
                                                "[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]'");
        // Braced GUID: GLOB checks the opening brace, eight hex digits and a dash. The length of
        // 38 (36 plus two braces) and the comparison with upper() check the rest loosely.
        const QString guid =
            QStringLiteral("%1 GLOB '{[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]-*}' "
                           "AND length(%1) = 38 AND %1 = upper(%1)");
        QCOMPARE(violations("Log", dateTime.arg(QStringLiteral("DateTime"))), 0);
        // A birth date may be missing; otherwise it is a full date-time at midnight with
        // milliseconds.
        QCOMPARE(violations("Employee", QStringLiteral("PassportDateOfBirth IS NULL OR (") +
                                            dateTime.arg(QStringLiteral("PassportDateOfBirth")) +
                                            QStringLiteral(" AND PassportDateOfBirth LIKE '% 00:00:00.000')")),
                 0);
        QCOMPARE(violations("Employee", guid.arg(QStringLiteral("_id"))), 0);
        QCOMPARE(violations("Log", guid.arg(QStringLiteral("DriverID"))), 0);
        // Only the first row's storage type is checked.
        QCOMPARE(m_db->value(QStringLiteral("SELECT typeof(Photo) FROM EmployeePhoto LIMIT 1")).toString(),
                 QStringLiteral("blob"));
        // The period ends on --until and spans --days days.
        QCOMPARE(m_db->value(QStringLiteral("SELECT substr(MAX(DateTime), 1, 10) FROM Log")).toString(),
                 QStringLiteral("2024-08-23"));
        // Ten days ending on 2024-08-23, counted inclusively, start on 2024-08-14.
        QCOMPARE(m_db->value(QStringLiteral("SELECT substr(MIN(DateTime), 1, 10) FROM Log")).toString(),
                 QStringLiteral("2024-08-14"));
    }

    void namesDepartmentsAndDevices()
    {
        // Counts employees matching a raw SQL condition, for the name checks below.
        const auto patronymics = [this](const char *condition) {
            return m_db->count(QStringLiteral("SELECT COUNT(*) FROM Employee WHERE ") + QString::fromUtf8(condition));
        };
        // More than 100 of the 400 employees have a male patronymic, and the next line requires
        // the same for female ones.
        QVERIFY(patronymics("SecondName LIKE '%вич' OR SecondName LIKE '%ич'") > 100);
        QVERIFY(patronymics("SecondName LIKE '%вна' OR SecondName LIKE '%ична'") > 100);
        // Some employees have no patronymic, or one that does not end in а or ч once trimmed.
        QVERIFY(patronymics("COALESCE(SecondName, '') = '' OR trim(SecondName) NOT GLOB '*[ач]'") > 0);
        // FullName is the three parts joined by single spaces, with the patronymic trimmed. A NULL
        // part makes the joined text NULL, so such rows do not count.
        QVERIFY(patronymics("FullName = LastName || ' ' || FirstName || ' ' || trim(SecondName)") > 300);
        // Some employees have no position.
        QVERIFY(patronymics("EmployeePositionID IS NULL") > 0);
        // Departments nest three levels deep.
        QVERIFY(m_db->count(
                    QStringLiteral("SELECT COUNT(*) FROM EmployeeGroup g JOIN EmployeeGroup p ON g.ParentID = "
                                   "p._id JOIN EmployeeGroup t ON p.ParentID = t._id WHERE t.ParentID IS NULL")) > 0);
        // Access levels are given both to departments and directly to employees.
        QVERIFY(m_db->count(QStringLiteral("SELECT COUNT(*) FROM EmployeeGroupAcsAccessLevel")) > 0);
        QVERIFY(m_db->count(QStringLiteral("SELECT COUNT(*) FROM EmployeeAcsAccessLevel")) > 0);
        // Events come from named devices and from a few that have no Name property.
        const QString named =
            QStringLiteral("SELECT COUNT(*) FROM Log l WHERE %1 EXISTS (SELECT 1 FROM Property p WHERE "
                           "p._idResource = l.DriverID AND p.PropertyName = 'Name')");
        // An empty argument leaves a plain EXISTS, counting events from devices that have a Name
        // property; "NOT" counts events from devices without one.
        QVERIFY(m_db->count(named.arg(QString())) > 0);
        QVERIFY(m_db->count(named.arg(QStringLiteral("NOT"))) > 0);
        // Exactly one device carries this name.
        QVERIFY(m_db->count(QStringLiteral("SELECT COUNT(*) FROM Property WHERE PropertyName = 'Name' "
                                           "AND Value = 'Турникет 1 (вход)'")) == 1);
    }

    void arrivalsComeInGroups()
    {
        // Another employee passing the same device in the following five seconds, which companion analysis
        // finds, is far more frequent than in a later five-second window: people come in small groups.
        const auto followed = [this](int from, int to) {
            // For each pass event, looks for an event by another employee on the same device
            // between from (exclusive) and to (inclusive) seconds later. strftime with %f writes
            // the shifted time in the stored form with milliseconds, so the text comparison orders
            // correctly.
            return m_db->count(
                QStringLiteral("SELECT COUNT(*) FROM Log a WHERE a.Message = 'Проход' AND EXISTS (SELECT 1 FROM Log b "
                               "WHERE b.DriverID = a.DriverID AND b.EmployeeID <> a.EmployeeID "
                               "AND b.DateTime > strftime('%Y-%m-%d %H:%M:%f', a.DateTime, '+%1 seconds') "
                               "AND b.DateTime <= strftime('%Y-%m-%d %H:%M:%f', a.DateTime, '+%2 seconds'))")
                    .arg(from)
                    .arg(to));
        };
        const qint64 companions = followed(0, 5);
        // Followers within five seconds must exceed three times those 20 to 25 seconds later; the
        // count is printed on failure.
        QVERIFY2(companions > 3 * followed(20, 25), qPrintable(QString::number(companions)));
        // Exit events and denied-access events must both occur.
        QVERIFY(m_db->count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE Message = 'Выход'")) > 0);
        QVERIFY(m_db->count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE Message = 'Доступ запрещён'")) > 0);
        // Pass events fall on work days, bar the guards' shifts.
        QVERIFY(
            m_db->count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE strftime('%w', DateTime) BETWEEN '1' AND '5'")) >
            10 * m_db->count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE strftime('%w', DateTime) IN ('0', '6')")));
    }

    // Needs events such as '2024-08-20 23:59:59.500': in the last second of a day, but with
    // non-zero milliseconds.
    void eventsAtTheEndOfADay()
    {
        // Later than 23:59:59 but within the day: a bound written to the second misses them.
        QVERIFY(m_db->count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE DateTime LIKE '% 23:59:59.%' "
                                           "AND DateTime NOT LIKE '%.000'")) > 0);
    }

    void photosAreJpeg()
    {
        const qint64 employees = m_db->count(QStringLiteral("SELECT COUNT(*) FROM Employee"));
        const qint64 photos =
            m_db->count(QStringLiteral("SELECT COUNT(*) FROM EmployeePhoto WHERE EmployeeImageType = 0"));
        // Employee photos exist for more than half of the employees but not all of them; with 400
        // employees that is 201 to 399.
        QVERIFY(photos > employees / 2 && photos < employees);
        // For both image types, up to five photos each must decode as JPEG. QImage::fromData
        // returns a null image when decoding fails.
        for (const int type : {0, 1}) {
            const auto rows = m_db->rows(
                QStringLiteral("SELECT Photo FROM EmployeePhoto WHERE EmployeeImageType = %1 LIMIT 5").arg(type));
            QVERIFY(!rows.isEmpty());
            for (const auto &row : rows)
                QVERIFY(!QImage::fromData(row.first().toByteArray(), "JPG").isNull());
        }
    }

    void cardWithoutType()
    {
        // Some assigned cards have no card type.
        QVERIFY(m_db->count(QStringLiteral("SELECT COUNT(*) FROM AcsKey2EmployeeAssignment a JOIN AcsKeys k "
                                           "ON a.AcsKeyId = k.KeyNumber WHERE k.CardTypeID IS NULL")) > 0);
        // Every assignment refers to an existing key: with a LEFT JOIN, an unmatched key leaves
        // KeyNumber NULL.
        QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM AcsKey2EmployeeAssignment a LEFT JOIN AcsKeys k "
                                            "ON a.AcsKeyId = k.KeyNumber WHERE k.KeyNumber IS NULL")),
                 0);
    }

    // The output depends only on the arguments: the same arguments reproduce the file byte for
    // byte, and another seed changes it.
    void sameArgumentsSameFile()
    {
        const QString again = m_folder.filePath(QStringLiteral("again.db"));
        const QString other = m_folder.filePath(QStringLiteral("other.db"));
        QCOMPARE(runGenerator(QStringList{QStringLiteral("--out"), again} + fixtureArguments).exitCode, 0);
        QStringList otherArguments = fixtureArguments;
        // The last fixture argument is the seed value, so seed 7 becomes 8.
        otherArguments.last() = QStringLiteral("8");
        QCOMPARE(runGenerator(QStringList{QStringLiteral("--out"), other} + otherArguments).exitCode, 0);
        QCOMPARE(fileHash(again), fileHash(m_path));
        QVERIFY(fileHash(other) != fileHash(m_path));
    }

    // Four kinds of output path that are not a regular file.
    void outputThatIsNoRegularFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("symbolic link to a file") << "link";
        QTest::newRow("dangling symbolic link") << "dangling";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
    }

    // Each kind is created at out.db beside a target file holding "keep me". The generator must
    // refuse with exit code 2, name the path on standard error, and leave the folder exactly as it
    // found it.
    void outputThatIsNoRegularFileIsLeftAlone()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("out.db"));
        const QString target = folder.filePath(QStringLiteral("target.txt"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
        file.close();
        // link points out.db at the target, dangling points it at a name that does not exist, fifo
        // makes a named pipe with mode 0600, and folder makes a directory.
        if (kind == u"link")
            QVERIFY(QFile::link(target, out));
        else if (kind == u"dangling")
            QVERIFY(QFile::link(folder.filePath(QStringLiteral("nowhere")), out));
        else if (kind == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(out).constData(), 0600), 0);
        else
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("out.db")));
        // Listing with Hidden and System, so the FIFO and any temporary or journal file the
        // generator might leave show up in the comparison.
        const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                 | QDir::NoDotAndDotDot);

        // A tiny run of 5 employees over 1 day, so a generator that failed to refuse would still
        // finish quickly.
        const Run run = runGenerator({QStringLiteral("--out"), out, QStringLiteral("--employees"), QStringLiteral("5"),
                                      QStringLiteral("--days"), QStringLiteral("1")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains(out), qPrintable(run.errors));

        const QFileInfo after(out);
        // QFileInfo follows links for isFile and isDir, so isFile is true only for the link to the
        // existing target.
        QCOMPARE(after.isSymLink(), kind == u"link" || kind == u"dangling");
        QCOMPARE(after.isDir(), kind == u"folder");
        QCOMPARE(after.isFile(), kind == u"link");
        // The target keeps its contents, so nothing was written through the link.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 before);
    }

    void badArgumentsFail_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The --option=value form, used in most of the rows below.
        const QString out = QStringLiteral("--out=bad.db");
        QTest::newRow("no output") << QStringList{QStringLiteral("--employees"), QStringLiteral("5")};
        QTest::newRow("zero employees") << QStringList{out, QStringLiteral("--employees"), QStringLiteral("0")};
        QTest::newRow("negative days") << QStringList{out, QStringLiteral("--days=-3")};
        QTest::newRow("not a number") << QStringList{out, QStringLiteral("--days"), QStringLiteral("ten")};
        QTest::newRow("bad seed") << QStringList{out, QStringLiteral("--seed"), QStringLiteral("1x")};
        QTest::newRow("bad date") << QStringList{out, QStringLiteral("--until"), QStringLiteral("2024-02-30")};
        QTest::newRow("unknown option") << QStringList{out, QStringLiteral("--colour")};
        QTest::newRow("stray argument") << QStringList{out, QStringLiteral("extra")};
        // The parent folder does not exist under the working directory.
        QTest::newRow("missing folder") << QStringList{QStringLiteral("--out=missing/bad.db")};
    }

    void badArgumentsFail()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir folder;
        QProcess process;
        // Runs in an empty temporary folder, so a relative output such as bad.db would land there.
        process.setWorkingDirectory(folder.path());
        process.start(QStringLiteral(VELMORA_ACSDEMO), arguments);
        QVERIFY(process.waitForFinished(60'000));
        // A bad command line must end in a normal exit with a non-zero code and a message, not a
        // crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY(process.exitCode() != 0);
        QVERIFY(!process.readAllStandardError().isEmpty());
        // No output, partial or otherwise, may be left behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestAcsDemo)
#include "tst_acsdemo.moc"
