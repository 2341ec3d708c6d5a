// ctest-label: gui
// The employee card against a small ACS database: what each box shows, the drop-down lists,
// the picture and its tab, the statements a fill sends, the reset and a fill that fails.
#include "app/Messages.h"
#include "app/SaveFileDialog.h"
#include "app/TabControl.h"
#include "browser/CardListModel.h"
#include "browser/CardPicture.h"
#include "browser/CardRecord.h"
#include "browser/CardStatements.h"
#include "browser/EmployeeCard.h"
#include "browser/LookupBox.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "support/TestDatabase.h"
#include "support/AcsFixture.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QSqlDriver>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <sqlite3.h>

// Registers CardRecord with the meta-type system, so that QTest data columns can hold whole
// records (addColumn<CardRecord>, QFETCH in accessLevels).
Q_DECLARE_METATYPE(browser::CardRecord)

using browser::CardRecord;
using browser::EmployeeCard;

namespace {

// Builds a braced GUID by putting the tail after a fixed zero prefix. For example, guid("0E001")
// gives "{00000000-0000-0000-0000-00000000E001}". A five-character tail is what fills the last
// group to twelve characters.
QString guid(const char *tail)
{
    return QStringLiteral("{00000000-0000-0000-0000-0000000%1}").arg(QLatin1String(tail));
}

const QString kIvanov = guid("0E001");    // own levels X, Y, Z; four cards, two phones; PNG photo, JPEG passport
const QString kPetrov = guid("0E002");    // locked; inherits the levels of "Склад"; JPEG passport only
const QString kSidorov = guid("0E003");   // inherits from a department that inherits from one that inherits
const QString kKuznetsov = guid("0E004"); // inherits from a department that inherits but has no parent
const QString kKim = guid("0E005");       // no inheritance flag; a damaged photo and one phone
const QString kNobody = guid("0E009");    // nothing anywhere

// Department ids taken from record(): kStore is the department of Ivanov, Petrov and Kim; kSection
// is Sidorov's, with kWorkshop as its parent; kRootless is Kuznetsov's, with no parent set.
const QString kStore = guid("0A003");
const QString kSection = guid("0A002");
const QString kWorkshop = guid("0A001");
const QString kRootless = guid("0A004");

// Each record as the result table would hold it.
CardRecord record(const QString &id)
{
    // Every record starts unlocked. Fields left unset keep CardRecord's defaults, and the card
    // shows those as empty boxes (Petrov's address and age in textBoxesAndLockState).
    CardRecord r;
    r.id = id;
    r.isLocked = false;
    // Ivanov is the only record with every text field filled, so textBoxesAndLockState reads all
    // nine boxes from it; vozrast 60.0 is expected to show as "60".
    if (id == kIvanov) {
        r.empGroup = QStringLiteral("Склад");
        r.tabNumber = QStringLiteral("1001");
        r.lastName = QStringLiteral("Иванов");
        r.firstName = QStringLiteral("Иван");
        r.secondName = QStringLiteral("Иванович");
        r.position = QStringLiteral("Инженер");
        r.address = QStringLiteral("ул. Ленина, 1");
        r.dateOfBirth = QStringLiteral("24.08.1964");
        r.vozrast = 60.0;
        // Both inherit flags are false, so the access step reads the employee's own levels and
        // yields "X, Y, Z, ".
        r.accLevInherit = false;
        r.groupAccLevInherit = false;
        r.empGroupId = kStore;
        // This parent id matches none of the department constants above.
        r.parentId = guid("0A000");
    } else if (id == kPetrov) {
        r.lastName = QStringLiteral("Петров");
        r.isLocked = true;
        // The employee inherits but the department does not, so the levels shown are the
        // department's own ("Склад, ").
        r.accLevInherit = true;
        r.groupAccLevInherit = false;
        r.empGroupId = kStore;
        r.parentId = guid("0A000");
    } else if (id == kSidorov) {
        r.lastName = QStringLiteral("Сидоров");
        // Both flags are true, so the access step goes one step up to kWorkshop and shows "Цех, "
        // only.
        r.accLevInherit = true;
        r.groupAccLevInherit = true;
        r.empGroupId = kSection;
        r.parentId = kWorkshop;
    } else if (id == kKuznetsov) {
        r.lastName = QStringLiteral("Кузнецов");
        // Both flags are set but parentId is left unset, so the access step has nothing to read:
        // the text stays empty and the fill sends 3 statements instead of 4.
        r.accLevInherit = true;
        r.groupAccLevInherit = true;
        r.empGroupId = kRootless;
    } else {
        r.lastName = QStringLiteral("Ким");
        r.empGroupId = kStore;
    }
    return r;
}

// Encodes a solid-colour image of the given size into memory in the named Qt image format. If the
// encoder fails, qFatal stops the whole run instead of letting tests compare against empty bytes.
QByteArray encoded(const QSize &size, const QColor &color, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        qFatal("cannot encode %s", format);
    return bytes;
}

// Each stored picture has its own size (photo 40×30, passport 30×40, Petrov's passport 20×50), so
// tests tell which picture is showing by its size alone.
const QByteArray kIvanovPhoto = encoded(QSize(40, 30), Qt::red, "PNG");
const QByteArray kIvanovPassport = encoded(QSize(30, 40), Qt::blue, "JPEG");
const QByteArray kPetrovPassport = encoded(QSize(20, 50), Qt::green, "JPEG");
// A JPEG cut off after its first marker.
const QByteArray kDamaged = QByteArray::fromHex("FFD8FFE000104A464946000101");
// The smallest GIF: one red pixel.
const QByteArray kGif = QByteArray::fromHex("474946383961010001008000"
                                            "00ff0000000000"
                                            "2c00000000010001000002024401003b");

// Builds one multi-row INSERT that goes into the fixture after card.sql. Each blob is written as
// an SQLite hex literal X'…'. Type 0 rows show on the "Фото" tab and type 1 rows on "Паспорт", as
// photoAndPassportDecode shows for Ivanov.
QString pictureRows()
{
    // The first arg() fills %1 to %3 in one pass; the integer type goes into %4 through a separate
    // arg(int) call.
    const auto row = [](const char *id, const QString &employee, int type, const QByteArray &bytes) {
        return QStringLiteral("('%1', '%2', X'%3', %4)")
            .arg(guid(id), employee, QString::fromLatin1(bytes.toHex()))
            .arg(type);
    };
    return QStringLiteral("INSERT INTO EmployeePhoto (_ID, EmployeeID, Photo, EmployeeImageType) VALUES ") +
           QStringList{row("0F001", kIvanov, 0, kIvanovPhoto), row("0F002", kIvanov, 1, kIvanovPassport),
                       row("0F003", kPetrov, 1, kPetrovPassport), row("0F004", kKim, 0, kDamaged)}
               .join(u',') +
           u';';
}

// Returns an owned connection. Any EmployeeCard built on it keeps a reference, so callers must
// keep it alive longer than the card; failingStatementKeepsWhatWasDone declares it before its
// CardHost for that reason.
std::unique_ptr<db::Connection> openFixture(const QString &file)
{
    auto connection = std::make_unique<db::Connection>();
    connection->setConnectionString(testConnectionString(file));
    connection->open();
    return connection;
}

// Trace callback for sqlite3_trace_v2: with SQLITE_TRACE_STMT it runs as each statement starts,
// and it adds one to the int passed as context. The int result is what the callback type requires.
int countStatement(unsigned, void *counter, void *, void *)
{
    ++*static_cast<int *>(counter);
    return 0;
}

// Collects the display text of one column in row order; a model with no rows gives an empty list.
QStringList column(const QAbstractItemModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

// Collects the horizontal header captions, left to right.
QStringList captions(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.headerData(column, Qt::Horizontal).toString();
    return texts;
}

// The card with the frame around it that the main window gives it.
struct CardHost
{
    // Members are built in declaration order: window first, so tabs and lockButton can be parented
    // to it, then card, which is given the tab control built just before it.
    explicit CardHost(db::Connection &connection)
        : tabs(new app::TabControl({QStringLiteral("Фото"), QStringLiteral("Паспорт")}, &window))
        , lockButton(new QPushButton(QStringLiteral("Заблокировать"), &window))
        , card(connection, tabs)
    {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(tabs);
        layout->addWidget(card.dataPanel());
        layout->addWidget(lockButton);
        // The button is only read for its text: the card sets the text after each fill or reset.
        lockButton->hide();
        card.setLockButton(lockButton);
        window.resize(900, 320);
    }

    // Must stay declared first: the initializer list parents the other widgets to it.
    QWidget window;
    app::TabControl *tabs;
    QPushButton *lockButton;
    EmployeeCard card;
};

} // namespace

// One connection and one card serve every test function; init() empties the card between them.
// failingStatementKeepsWhatWasDone is the only one that builds its own database and card.
class TestEmployeeCard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void statementsOnlyRead();
    void cardList();
    void phones();
    void accessLevels_data();
    void accessLevels();
    void accessDropDownKeepsEveryLevel();
    void dropDownGridShowsEveryRowAndPicks();
    void textBoxesAndLockState();
    void sameEmployeeSendsNothingAndKeepsTyping();
    void resetEmptiesEverything();
    void photoAndPassportDecode();
    void passportTabKeptAcrossEmployees();
    void damagedPictureLeavesEmptyFrame();
    void pictureFormats_data();
    void pictureFormats();
    void pictureCopyAndSave();
    void failingStatementKeepsWhatWasDone();

private:
    // Owns the temporary folder that holds the fixture files and records the messages the
    // application shows.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<db::Connection> m_connection;
    std::unique_ptr<CardHost> m_host;
    EmployeeCard *m_card = nullptr;
    // Statements sent since the last resetStatements().
    int statementsSent() const;
    void resetStatements();

    QString m_file;
    // Incremented by countStatement on the SQLite path; statementsSent() compares it with
    // m_statementsBase.
    int m_traced = 0;
    int m_statementsBase = 0;
    // One model checker per card list. They are created before any fill so that every reset and
    // insert is checked; QtTest mode turns a broken model into a test failure.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
};

// Builds the shared fixture (card.sql, then the picture rows), installs statement counting, and
// shows the card. Everything else in the suite depends on it.
void TestEmployeeCard::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    const QString file =
        createAcsFixture(m_env->folder() + QStringLiteral("/acs.sqlite"), {QStringLiteral("card.sql"), pictureRows()});
    m_connection = openFixture(file);
    m_file = file;
    // Statements sent: on the file, as SQLite runs them; over the SQL Server path, as the server
    // receives them, so a card costs the same round trips there.
    if (!overSqlServerPath()) {
        const QVariant handle = m_connection->database().driver()->handle();
        // The cast below is only valid when the driver handle really is a sqlite3*; otherwise
        // QVERIFY stops initTestCase before the cast runs.
        QVERIFY(handle.isValid() && QByteArray(handle.typeName()) == "sqlite3*");
        // The QVariant stores the sqlite3 pointer itself, so constData() points at that pointer
        // and one dereference gives the connection.
        sqlite3_trace_v2(*static_cast<sqlite3 *const *>(handle.constData()), SQLITE_TRACE_STMT, countStatement,
                         &m_traced);
    }

    m_host = std::make_unique<CardHost>(*m_connection);
    m_card = &m_host->card;
    for (QAbstractItemModel *model :
         {static_cast<QAbstractItemModel *>(m_card->DataTlfs), static_cast<QAbstractItemModel *>(m_card->DataAcsKeys),
          static_cast<QAbstractItemModel *>(m_card->DataAcsAccess)})
        m_testers.push_back(
            std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    // The window must be shown and exposed for popups, widget geometry and tab clicks to behave as
    // on screen.
    m_host->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_host->window));
}

// Counts since the last snapshot. For example, with a base of 10 and a counter now at 14, it
// returns 4. Over the SQL Server path the counter is the server's request count for the file.
int TestEmployeeCard::statementsSent() const
{
    return (overSqlServerPath() ? testServerRequests(m_file) : m_traced) - m_statementsBase;
}

void TestEmployeeCard::resetStatements()
{
    // Takes the snapshot from the same source statementsSent() reads, so the two always subtract
    // like for like.
    m_statementsBase = overSqlServerPath() ? testServerRequests(m_file) : m_traced;
}

// Each test function starts from an empty card on the first tab, with no messages. The snapshot is
// taken last, so anything reset() or the tab change might send is not counted.
void TestEmployeeCard::init()
{
    m_card->reset();
    m_host->tabs->tabBar()->setCurrentIndex(0);
    m_env->messages.clear();
    resetStatements();
}

// Tears down in dependency order: the testers watch models owned by the card, the card refers to
// the connection, and the environment owns the folder with the fixture file.
void TestEmployeeCard::cleanupTestCase()
{
    m_testers.clear();
    m_host.reset();
    m_connection.reset();
    m_env.reset();
}

// Each statement is held as a list of lines; they are joined with newlines before checking, and
// the first line names the failing statement.
void TestEmployeeCard::statementsOnlyRead()
{
    for (const QStringList &lines : browser::cardStatements().all())
        QVERIFY2(db::Query::isReadOnlyStatement(lines.join(u'\n')), qPrintable(lines.first()));
}

// Fills Ivanov's four cards and checks the order, captions and formatting, then checks that a fill
// for an employee with no cards empties the list and the box.
void TestEmployeeCard::cardList()
{
    QVERIFY(m_card->fill(record(kIvanov)));
    const browser::CardListModel &cards = *m_card->DataAcsKeys;
    QCOMPARE(captions(cards), (QStringList{"Тип карты", "Статус", "Период действия", "Код DEC", "Время изменения"}));
    // Active first, then removed, lost and the unknown state, whatever order the ACS stored them in.
    QCOMPARE(column(cards, 1), (QStringList{"Активный", "Удален", "Утерян", ""}));
    QCOMPARE(column(cards, 0), (QStringList{"Proximity", "Mifare", "Не определен", "Mifare"}));
    // The second code is larger than 2147483647, the largest 32-bit signed int, yet it is expected
    // in full.
    QCOMPARE(column(cards, 3), (QStringList{"1001", "3000000000", "1002", "1003"}));
    QCOMPARE(column(cards, 2).first(), QStringLiteral("2024-01-01 00:00:00.000 - 2025-01-01 00:00:00.000"));
    // Expected times go through the system locale, so the test passes under any locale the machine
    // uses.
    const QLocale locale = QLocale::system();
    QCOMPARE(column(cards, 4).first(),
             locale.toString(QDateTime(QDate(2024, 1, 1), QTime(9, 15)), QLocale::ShortFormat));
    // A moment at midnight reads as its date.
    QCOMPARE(column(cards, 4).last(), locale.toString(QDate(2023, 5, 6), QLocale::ShortFormat));
    // The closed box shows the first column of the first row.
    QCOMPARE(m_card->cxExtLookBoxCards->text(), QStringLiteral("Proximity"));

    QVERIFY(m_card->fill(record(kNobody)));
    QCOMPARE(cards.rowCount(), 0);
    QCOMPARE(m_card->cxExtLookBoxCards->text(), QString());
}

// Two phones in stored order, then an employee with none: the model empties and the box goes
// blank.
void TestEmployeeCard::phones()
{
    QVERIFY(m_card->fill(record(kIvanov)));
    QCOMPARE(captions(*m_card->DataTlfs), (QStringList{"Телефонный номер", "Описание"}));
    QCOMPARE(column(*m_card->DataTlfs, 0), (QStringList{"7(495)1234567", "7(812)7654321"}));
    QCOMPARE(column(*m_card->DataTlfs, 1), (QStringList{"Рабочий", "Домашний"}));
    QCOMPARE(m_card->cxExtLookBoxTlfs->text(), QStringLiteral("7(495)1234567"));

    QVERIFY(m_card->fill(record(kNobody)));
    QCOMPARE(m_card->DataTlfs->rowCount(), 0);
    QCOMPARE(m_card->cxExtLookBoxTlfs->text(), QString());
}

// "statements" is the number of statements one fill sends: 4 when the access step runs a query, 3
// when there is nothing to read (no flag, no department flag, or no parent to inherit from).
void TestEmployeeCard::accessLevels_data()
{
    QTest::addColumn<CardRecord>("employee");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("statements");

    QTest::newRow("own levels") << record(kIvanov) << "X, Y, Z, " << 4;
    QTest::newRow("the department's") << record(kPetrov) << "Склад, " << 4;
    // The parent's own level only: neither the grandparent's nor the department's.
    QTest::newRow("one step up, however far it inherits") << record(kSidorov) << "Цех, " << 4;
    QTest::newRow("a department inheriting from no parent") << record(kKuznetsov) << "" << 3;
    QTest::newRow("no employee flag") << record(kKim) << "" << 3;
    // QVariant() stands for an empty department flag cell, not false; it still gives no levels.
    CardRecord noGroupFlag = record(kSidorov);
    noGroupFlag.groupAccLevInherit = QVariant();
    QTest::newRow("no department flag") << noGroupFlag << "" << 3;
    CardRecord ownDespiteParent = record(kSidorov);
    ownDespiteParent.groupAccLevInherit = false;
    QTest::newRow("a department with levels of its own") << ownDespiteParent << "Участок, " << 4;
    // Ivanov's own levels are read even with the department cells empty, so that path must not
    // depend on them.
    CardRecord noFlagsOwnLevels = record(kIvanov);
    noFlagsOwnLevels.groupAccLevInherit = QVariant();
    noFlagsOwnLevels.parentId = QVariant();
    QTest::newRow("own levels read no department cells") << noFlagsOwnLevels << "X, Y, Z, " << 4;
}

// "X, Y, Z, " holds three commas, so three rows are expected; an empty text means zero rows.
void TestEmployeeCard::accessLevels()
{
    QFETCH(CardRecord, employee);
    QFETCH(QString, text);
    QFETCH(int, statements);

    // The whole fill ends normally: the picture step after the access step runs too.
    QVERIFY(m_card->fill(employee));
    QCOMPARE(m_card->cxExtLookBoxAcsAccess->text(), text);
    QCOMPARE(statementsSent(), statements);
    QVERIFY(m_card->FDQPhoto.isActive());
    QCOMPARE(m_card->DataAcsAccess->rowCount(), int(text.count(u',')));
}

void TestEmployeeCard::accessDropDownKeepsEveryLevel()
{
    QVERIFY(m_card->fill(record(kIvanov)));
    browser::LookupBox *box = m_card->cxExtLookBoxAcsAccess;
    QCOMPARE(captions(*m_card->DataAcsAccess), (QStringList{"Имя", "Срок действия", "Описание"}));
    // A date at midnight shows as a date only, a time of day adds the time, and a level with no
    // expiry shows nothing.
    QCOMPARE(column(*m_card->DataAcsAccess, 1),
             (QStringList{QLocale::system().toString(QDate(2025, 12, 31), QLocale::ShortFormat),
                          QLocale::system().toString(QDateTime(QDate(2026, 3, 1), QTime(17, 30)), QLocale::ShortFormat),
                          QString()}));

    box->showPopup();
    QTRY_VERIFY(box->popup()->isVisible());
    QTableView *grid = box->grid();
    QCOMPARE(grid->objectName(), QStringLiteral("cxGridRepositTabAcsAccess"));
    // Clicking row 1 (Y) closes the popup, but the box keeps listing every level rather than the
    // one clicked.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
    QTRY_VERIFY(!box->popup()->isVisible());
    QCOMPARE(box->text(), QStringLiteral("X, Y, Z, "));

    // Closed without a pick (Escape) it reads the same.
    box->showPopup();
    QTRY_VERIFY(box->popup()->isVisible());
    QTest::keyClick(grid, Qt::Key_Escape);
    QTRY_VERIFY(!box->popup()->isVisible());
    QCOMPARE(box->text(), QStringLiteral("X, Y, Z, "));
}

// The card box is driven only through its grid popup, which is sized to show everything; Return
// picks the highlighted row.
void TestEmployeeCard::dropDownGridShowsEveryRowAndPicks()
{
    QVERIFY(m_card->fill(record(kIvanov)));
    browser::LookupBox *box = m_card->cxExtLookBoxCards;
    // The operator cannot type into the box, nor change it without the drop-down.
    QVERIFY(!box->isEditable());
    // Down on the closed box must not step to the next card.
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->text(), QStringLiteral("Proximity"));

    QTest::keyClick(box, Qt::Key_F4);
    QTRY_VERIFY(box->popup()->isVisible());
    QTableView *grid = box->grid();
    QCOMPARE(grid->objectName(), QStringLiteral("cxGridRepositDBTabAcsKeys"));
    QCOMPARE(grid->model()->rowCount(), 4);
    // Sized to its contents: every column whole, every row visible.
    int columns = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString widest = grid->model()->index(0, c).data().toString();
        QVERIFY(grid->columnWidth(c) >= grid->fontMetrics().horizontalAdvance(widest));
        columns += grid->columnWidth(c);
    }
    QVERIFY(grid->viewport()->width() >= columns);
    QVERIFY(grid->viewport()->height() >= 4 * grid->rowHeight(0));
    QVERIFY(box->popup()->findChild<QSizeGrip *>());

    // The highlight starts on row 0 (Proximity). Two Down presses reach row 2, whose type cardList
    // shows as "Не определен".
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    QTRY_VERIFY(!box->popup()->isVisible());
    QCOMPARE(box->text(), QStringLiteral("Не определен"));
}

void TestEmployeeCard::textBoxesAndLockState()
{
    QVERIFY(m_card->fill(record(kIvanov)));
    const QList<QLineEdit *> boxes{m_card->cxTextEmpGroup, m_card->cxTextTabNum,       m_card->cxTextFam,
                                   m_card->cxTextNam,      m_card->cxTextPar,          m_card->cxTextPosition,
                                   m_card->cxTextAddress,  m_card->cxTextDateOfBirdth, m_card->cxTextVozrast};
    QStringList texts;
    // The boxes stay editable; what is typed is kept until another employee is filled
    // (sameEmployeeSendsNothingAndKeepsTyping).
    for (QLineEdit *box : boxes) {
        QVERIFY(!box->isReadOnly());
        texts << box->text();
    }
    QCOMPARE(texts, (QStringList{"Склад", "1001", "Иванов", "Иван", "Иванович", "Инженер", "ул. Ленина, 1",
                                 "24.08.1964", "60"}));
    QCOMPARE(m_card->cxLabIsLocked->text(), QStringLiteral("Разблокирован"));
    // Unlocked, the label keeps the window's normal text colour.
    QCOMPARE(m_card->cxLabIsLocked->palette().color(QPalette::WindowText),
             m_host->window.palette().color(QPalette::WindowText));
    QCOMPARE(m_host->lockButton->text(), QStringLiteral("Заблокировать"));

    // Every box announces what it is for: its caption is linked to it.
    QList<QWidget *> linked;
    for (QLabel *label : m_card->dataPanel()->findChildren<QLabel *>()) {
        if (label->buddy())
            linked << label->buddy();
    }
    // The nine text boxes listed above and the three lookup boxes make 12 linked widgets.
    QCOMPARE(linked.size(), 12);
    for (QWidget *box : m_card->dataPanel()->findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(box) || qobject_cast<browser::LookupBox *>(box))
            QVERIFY2(linked.contains(box), qPrintable(box->objectName()));
    }

    QVERIFY(m_card->fill(record(kPetrov)));
    QCOMPARE(m_card->cxLabIsLocked->text(), QStringLiteral("ЗАБЛОКИРОВАН"));
    QCOMPARE(m_card->cxLabIsLocked->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QVERIFY(m_card->cxLabIsLocked->font().bold());
    QCOMPARE(m_host->lockButton->text(), QStringLiteral("Разблокировать"));
    // Cells the record does not have leave their boxes empty.
    QCOMPARE(m_card->cxTextAddress->text(), QString());
    QCOMPARE(m_card->cxTextVozrast->text(), QString());
}

// Refilling the same employee returns false, sends nothing and keeps edits. A different employee
// sends a full fill and emits employeeChanged exactly once, with the new id.
void TestEmployeeCard::sameEmployeeSendsNothingAndKeepsTyping()
{
    QVERIFY(m_card->fill(record(kIvanov)));
    QCOMPARE(statementsSent(), 4);
    QCOMPARE(m_card->Emp_ID(), kIvanov);
    m_card->cxTextFam->clear();
    typeText(m_card->cxTextFam, QStringLiteral("Иванова"));

    resetStatements();
    QVERIFY(!m_card->fill(record(kIvanov)));
    QCOMPARE(statementsSent(), 0);
    QCOMPARE(m_card->cxTextFam->text(), QStringLiteral("Иванова"));
    QCOMPARE(m_card->cxExtLookBoxAcsAccess->text(), QStringLiteral("X, Y, Z, "));

    // The spy starts after the unchanged refill, so a signal from that refill would also raise the
    // count.
    QSignalSpy changed(m_card, &EmployeeCard::employeeChanged);
    QVERIFY(m_card->fill(record(kPetrov)));
    QCOMPARE(statementsSent(), 4);
    QCOMPARE(m_card->cxTextFam->text(), QStringLiteral("Петров"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toString(), kPetrov);
}

// Resetting sends no statements, emits employeeChanged once with an empty id, and empties every
// box, list and query. It also restores the unlocked label and button text.
void TestEmployeeCard::resetEmptiesEverything()
{
    QVERIFY(m_card->fill(record(kIvanov)));
    QVERIFY(m_card->fill(record(kPetrov)));
    QSignalSpy changed(m_card, &EmployeeCard::employeeChanged);

    resetStatements();
    m_card->reset();
    QCOMPARE(statementsSent(), 0);
    QCOMPARE(m_card->Emp_ID(), QString());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toString(), QString());
    for (QLineEdit *box : m_card->dataPanel()->findChildren<QLineEdit *>())
        QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
    for (browser::LookupBox *box : m_card->dataPanel()->findChildren<browser::LookupBox *>())
        QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
    for (const browser::CardListModel *model : {m_card->DataTlfs, m_card->DataAcsKeys, m_card->DataAcsAccess})
        QCOMPARE(model->rowCount(), 0);
    for (const db::Query *query : {&m_card->FDQAcsKeys, &m_card->FDQTlfs, &m_card->FDQAcsAccess, &m_card->FDQPhoto})
        QVERIFY(!query->isActive());
    QVERIFY(!m_card->cxDBImage1->hasPicture());
    QCOMPARE(m_card->cxLabIsLocked->text(), QStringLiteral("Разблокирован"));
    QCOMPARE(m_card->cxLabIsLocked->palette().color(QPalette::WindowText),
             m_host->window.palette().color(QPalette::WindowText));
    QCOMPARE(m_host->lockButton->text(), QStringLiteral("Заблокировать"));

    // A second reset of an empty card does not fail, and the same employee fills again after it.
    m_card->reset();
    QVERIFY(m_card->fill(record(kPetrov)));
    QCOMPARE(m_card->cxTextFam->text(), QStringLiteral("Петров"));
}

void TestEmployeeCard::photoAndPassportDecode()
{
    QVERIFY(m_card->fill(record(kIvanov)));
    // PNG is lossless, so the red pixel is compared exactly. The JPEG passport below is lossy, so
    // its blue is checked with margins instead.
    QCOMPARE(m_card->cxDBImage1->format(), QByteArray("png"));
    QCOMPARE(m_card->cxDBImage1->image().size(), QSize(40, 30));
    QCOMPARE(m_card->cxDBImage1->image().pixelColor(5, 5), QColor(Qt::red));

    // The tab change alone shows the other image type, with one statement.
    resetStatements();
    // Switching tabs reloads only the picture, with one statement.
    m_host->tabs->tabBar()->setCurrentIndex(1);
    QCOMPARE(statementsSent(), 1);
    QCOMPARE(m_card->cxDBImage1->format(), QByteArray("jpeg"));
    QCOMPARE(m_card->cxDBImage1->image().size(), QSize(30, 40));
    const QColor blue = m_card->cxDBImage1->image().pixelColor(5, 5);
    QVERIFY(blue.blue() > 200 && blue.red() < 50 && blue.green() < 50);
}

// The chosen tab survives fills and resets, so a new employee opens on the passport.
void TestEmployeeCard::passportTabKeptAcrossEmployees()
{
    // With an empty card the tab change sends nothing.
    m_host->tabs->tabBar()->setCurrentIndex(1);
    QCOMPARE(statementsSent(), 0);

    QVERIFY(m_card->fill(record(kIvanov)));
    QCOMPARE(m_card->cxDBImage1->image().size(), QSize(30, 40));
    QVERIFY(m_card->fill(record(kPetrov)));
    QCOMPARE(m_host->tabs->currentIndex(), 1);
    QCOMPARE(m_card->cxDBImage1->image().size(), QSize(20, 50));
    m_card->reset();
    QCOMPARE(m_host->tabs->currentIndex(), 1);

    // Petrov has no photo: back on "Фото" the frame is empty.
    QVERIFY(m_card->fill(record(kPetrov)));
    m_host->tabs->tabBar()->setCurrentIndex(0);
    QVERIFY(!m_card->cxDBImage1->hasPicture());
}

// A photo that cannot be decoded clears the frame and disables copy and save, yet the rest of the
// card still fills and no message is shown.
void TestEmployeeCard::damagedPictureLeavesEmptyFrame()
{
    QVERIFY(m_card->fill(record(kIvanov)));
    QVERIFY(m_card->cxDBImage1->hasPicture());
    QVERIFY(m_card->fill(record(kKim)));
    QVERIFY(!m_card->cxDBImage1->hasPicture());
    QVERIFY(!m_card->cxDBImage1->copyAction()->isEnabled());
    QVERIFY(!m_card->cxDBImage1->saveAction()->isEnabled());
    QCOMPARE(m_card->cxTextFam->text(), QStringLiteral("Ким"));
    QCOMPARE(m_card->cxExtLookBoxTlfs->text(), QStringLiteral("7(383)2223344"));
    QVERIFY(m_card->FDQPhoto.isActive());
    QVERIFY(m_env->messages.isEmpty());
}

void TestEmployeeCard::pictureFormats_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::newRow("jpeg") << encoded(QSize(17, 9), Qt::gray, "JPEG") << QSize(17, 9);
    QTest::newRow("png") << encoded(QSize(9, 17), Qt::gray, "PNG") << QSize(9, 17);
    QTest::newRow("bmp") << encoded(QSize(5, 6), Qt::gray, "BMP") << QSize(5, 6);
    QTest::newRow("gif") << kGif << QSize(1, 1);
    QTest::newRow("damaged") << kDamaged << QSize();
    // An invalid QSize() marks the rows whose bytes must not decode.
    QTest::newRow("no bytes") << QByteArray() << QSize();
}

void TestEmployeeCard::pictureFormats()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    browser::CardPicture picture;
    // A good picture is loaded first, so a failing decode must clear it rather than leave it
    // showing.
    picture.setBytes(kIvanovPhoto);
    picture.setBytes(bytes);
    QCOMPARE(picture.hasPicture(), size.isValid());
    QCOMPARE(picture.image().size(), size.isValid() ? size : QSize(0, 0));
    QCOMPARE(picture.bytes(), size.isValid() ? bytes : QByteArray());
    // Drawn in proportion: a wide frame leaves room at the sides and draws nothing outside it.
    picture.resize(200, 100);
    picture.setAttribute(Qt::WA_DontShowOnScreen);
    picture.show();
    QImage shot(picture.size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    // Without DrawWindowBackground in the flags, pixels the picture does not paint stay
    // transparent. For example, 17×9 scaled to the 100-pixel height is about 189 wide, so column 0
    // stays clear while the centre is covered.
    picture.render(&shot, {}, {}, QWidget::RenderFlags());
    QCOMPARE(shot.pixelColor(0, 50).alpha(), 0);
    if (size.isValid())
        QCOMPARE(shot.pixelColor(100, 50).alpha(), 255);
}

// Checks the context menu, that copy sends the decoded image to the clipboard, and that save
// writes the stored bytes under the offered extension. Unwritable and cancelled saves are also
// checked.
void TestEmployeeCard::pictureCopyAndSave()
{
    browser::CardPicture *picture = m_card->cxDBImage1;
    QCOMPARE(picture->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList menu;
    for (QAction *action : picture->actions())
        menu << action->text();
    QCOMPARE(menu, (QStringList{"Копировать", "Сохранить как..."}));

    // The tab is chosen before the fill, so the fill itself loads the passport.
    m_host->tabs->tabBar()->setCurrentIndex(1);
    QVERIFY(m_card->fill(record(kIvanov)));
    picture->copyAction()->trigger();
    QCOMPARE(QApplication::clipboard()->image().size(), QSize(30, 40));

    QString offeredFilter;
    QString answer = m_env->folder() + QStringLiteral("/паспорт");
    // Replaces the save dialog: the lambda records the filter it was offered and returns whatever
    // answer holds at the time of each trigger.
    app::setSaveFileChooser([&](QWidget *, const QString &, const QString &, const QString &filter) {
        offeredFilter = filter;
        return answer;
    });
    picture->saveAction()->trigger();
    QVERIFY(offeredFilter.contains(QStringLiteral("*.jpg")));
    // The chooser's answer has no extension, and the file is expected with .jpg added for the JPEG
    // passport.
    QFile saved(answer + QStringLiteral(".jpg"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The original bytes, not a re-encoded picture.
    QCOMPARE(saved.readAll(), kIvanovPassport);

    // A file that cannot be written is reported, with the reason, and nothing else happens.
    answer = m_env->folder() + QStringLiteral("/нет такой папки/паспорт.jpg");
    picture->saveAction()->trigger();
    QCOMPARE(m_env->messages.size(), 1);
    QCOMPARE(m_env->messages.first().icon, app::MessageIcon::Error);
    QVERIFY(m_env->messages.first().text.contains(QStringLiteral("паспорт.jpg")));

    // Cancelled: nothing written, nothing shown.
    answer.clear();
    picture->saveAction()->trigger();
    QCOMPARE(m_env->messages.size(), 1);
    // Restores the default chooser so later code gets the real dialog.
    app::setSaveFileChooser({});
}

// A separate fixture without the phone and picture tables makes the phone step throw after the
// cards step. Its own connection and host keep the shared card untouched, and the connection is
// declared first so it outlives the card.
void TestEmployeeCard::failingStatementKeepsWhatWasDone()
{
    const QString file = createAcsFixture(m_env->folder() + QStringLiteral("/broken.sqlite"),
                                          {QStringLiteral("card.sql"), pictureRows(),
                                           QStringLiteral("DROP TABLE PhoneNumbers; DROP TABLE EmployeePhoto;")});
    const std::unique_ptr<db::Connection> connection = openFixture(file);
    CardHost host(*connection);
    EmployeeCard &card = host.card;

    QVERIFY_THROWS_EXCEPTION(db::DbError, card.fill(record(kIvanov)));
    // Cards came before the phones; phones, access levels and the picture after.
    QCOMPARE(card.Emp_ID(), kIvanov);
    QCOMPARE(card.cxTextFam->text(), QStringLiteral("Иванов"));
    QCOMPARE(card.cxExtLookBoxCards->text(), QStringLiteral("Proximity"));
    QCOMPARE(card.cxExtLookBoxTlfs->text(), QString());
    QCOMPARE(card.cxExtLookBoxAcsAccess->text(), QString());
    QVERIFY(!card.FDQAcsAccess.isActive());
    // The same employee is not retried.
    QVERIFY(!card.fill(record(kIvanov)));

    // The picture tab's error is shown as an uncaught database error, not raised into the event loop.
    host.tabs->tabBar()->setCurrentIndex(1);
    QCOMPARE(m_env->messages.size(), 1);
    QVERIFY(m_env->messages.first().database);
    QVERIFY(!card.cxDBImage1->hasPicture());

    // Another employee fills anew, up to the same step.
    QVERIFY_THROWS_EXCEPTION(db::DbError, card.fill(record(kPetrov)));
    QCOMPARE(card.cxTextFam->text(), QStringLiteral("Петров"));
    QCOMPARE(card.cxExtLookBoxCards->text(), QStringLiteral("Mifare"));
}

// Creates the application object and runs every private slot in declaration order, with
// initTestCase first, init before each test function, and cleanupTestCase last.
QTEST_MAIN(TestEmployeeCard)
#include "tst_employeecard.moc"
