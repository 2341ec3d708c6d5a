// ctest-label: gui
// What a screen reader reaches: walking a window's accessible tree from the top finds the widgets
// laid over its tables (the result table's footer count, filter boxes and column chooser, the
// attendance sheet's filter boxes), each with its name; every parent lists its children back, and
// asking for the child at a point leads down to them.
#include "attendance/AttendanceModel.h"
#include "attendance/UAttendance.h"
#include "browser/PersonsColumns.h"
#include "browser/PersonsFilterHeader.h"
#include "browser/PersonsGrid.h"
#include "companions/UTabs.h"
#include "db/Connection.h"
#include "main/UMain.h"
#include "support/AcsFixture.h"
#include "support/MainWindowFixture.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <QAbstractItemView>
#include <QAccessible>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using attendance::AttendanceModel;
using browser::PersonsColumn;

namespace {

// Id of the employee the companion window is opened for.
const QString kOrlov = QStringLiteral("{00000000-0000-0000-0000-00000000E201}");

// The role as a number, the accessible name in quotes, and the class name, or "no object", so that
// a fault message identifies its node.
QString describe(QAccessibleInterface *iface)
{
    QObject *object = iface->object();
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(int(iface->role()))
        .arg(iface->text(QAccessible::Name),
             object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("no object"));
}

// A window's accessible tree as an assistive technology walks it, from the window down.
class AccessibleTree
{
public:
    // The tree is walked once, here, so later changes to the window are not seen.
    explicit AccessibleTree(QWidget *window) { visit(QAccessible::queryAccessibleInterface(window)); }

    // Every child that does not give its parent back, or that its parent places elsewhere.
    const QStringList &faults() const { return m_faults; }

    // The one shown node of this role and name, or null.
    QAccessibleInterface *find(QAccessible::Role role, const QString &name) const
    {
        // Null for no match and for more than one match alike, so a duplicate name fails the test
        // just as a missing one does. Invisible nodes are ignored.
        QAccessibleInterface *found = nullptr;
        for (QAccessibleInterface *iface : m_nodes) {
            if (iface->role() == role && iface->text(QAccessible::Name) == name && !iface->state().invisible) {
                if (found)
                    return nullptr;
                found = iface;
            }
        }
        return found;
    }

    // The widgets inside the window's item views that have a name for assistive technology but
    // are not in the tree.
    QStringList unreachedInsideViews(QWidget *window) const
    {
        QStringList unreached;
        for (const QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
            for (QWidget *inside : view->findChildren<QWidget *>()) {
                // Only widgets of this window with a non-empty accessible name are checked; those
                // never visited are listed by that name.
                if (inside->window() == window && !inside->accessibleName().isEmpty() && !reaches(inside))
                    unreached << inside->accessibleName();
            }
        }
        return unreached;
    }

private:
    bool reaches(QObject *object) const
    {
        return std::any_of(m_nodes.cbegin(), m_nodes.cend(),
                           [object](QAccessibleInterface *iface) { return iface->object() == object; });
    }

    void visit(QAccessibleInterface *iface)
    {
        m_nodes << iface;
        // Depth-first. Each child index is asked for and checked both ways: the child's parent()
        // must be this node, and indexOfChild must return the same index. A null child is recorded
        // and skipped.
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface *child = iface->child(i);
            if (!child) {
                m_faults << QStringLiteral("no child %1 in %2").arg(i).arg(describe(iface));
                continue;
            }
            if (child->parent() != iface)
                m_faults << QStringLiteral("%1 does not give back its parent %2").arg(describe(child), describe(iface));
            if (iface->indexOfChild(child) != i)
                m_faults << QStringLiteral("%1 is child %2 of %3, which places it at %4")
                                .arg(describe(child))
                                .arg(i)
                                .arg(describe(iface))
                                .arg(iface->indexOfChild(child));
            // Children are visited even after a failed check, so the faults below them are
            // collected too.
            visit(child);
        }
    }

    QList<QAccessibleInterface *> m_nodes;
    QStringList m_faults;
};

// Follows childAt from the window at the centre of `target` until it arrives there.
bool reachedByPoint(QWidget *window, QAccessibleInterface *target)
{
    // rect() is in screen coordinates, as childAt expects. Each step asks the current node for its
    // child under this point.
    const QPoint centre = target->rect().center();
    QAccessibleInterface *at = QAccessible::queryAccessibleInterface(window);
    // Ends at the target, or at null when no child covers the point. A path that never reaches the
    // target gives false.
    while (at && at != target)
        at = at->childAt(centre.x(), centre.y());
    return at == target;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void resultTableFooterFiltersAndChooser();
    void attendanceFilterBoxes();
    void companionGrids();

private:
    std::unique_ptr<TestEnvironment> m_env;
};

void TestAccessibility::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    // A fixed clock for the whole test case, which also sets the servers' GETDATE() on the SQL
    // Server path.
    m_env->setNow(QDateTime(QDate(2024, 8, 24), QTime(9, 30)));
}

void TestAccessibility::cleanup()
{
    // Each test's windows are gone before the next test starts.
    closeAllWindows();
}

void TestAccessibility::resultTableFooterFiltersAndChooser()
{
    const QString file =
        createAcsFixture(m_env->folder() + QStringLiteral("/search.sqlite"), {QStringLiteral("search.sql")});
    TFMain *window = createMainWindowOn(file);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The search fills the grid. More than one row is required so the filter typed below can
    // narrow the count.
    searchFromDialog(window, QString(), false, QDate(2024, 8, 23), QDate(2024, 8, 25));
    browser::PersonsGrid *grid = window->cxGrid1TabPersons;
    QVERIFY(grid->displayedRowCount() > 1);

    const AccessibleTree tree(window);
    QCOMPARE(tree.faults(), QStringList());
    QCOMPARE(tree.unreachedInsideViews(window), QStringList());

    // The footer's name embeds the displayed row count, so the node is found by that exact text.
    QAccessibleInterface *count =
        tree.find(QAccessible::StaticText, QStringLiteral("Число строк: %1").arg(grid->displayedRowCount()));
    QVERIFY(count);
    QVERIFY(reachedByPoint(window, count));
    QAccessibleInterface *chooser = tree.find(QAccessible::Button, QStringLiteral("Выбор столбцов"));
    QVERIFY(chooser);
    QVERIFY(reachedByPoint(window, chooser));
    // Num has no filter box and is skipped. Every other visible column needs a box named by the
    // filter prefix and its caption, reachable by point.
    for (const PersonsColumn column : grid->visibleColumns()) {
        if (column == PersonsColumn::Num)
            continue;
        const QString name = QStringLiteral("Фильтр: ") + browser::columnInfo(column).caption;
        QAccessibleInterface *box = tree.find(QAccessible::EditableText, name);
        QVERIFY2(box, qPrintable(name));
        QVERIFY2(reachedByPoint(window, box), qPrintable(name));
    }

    // The boxes are the line edits themselves: what is typed reads back, and the count follows.
    QAccessibleInterface *lastName = tree.find(
        QAccessible::EditableText, QStringLiteral("Фильтр: ") + browser::columnInfo(PersonsColumn::LastName).caption);
    QVERIFY(lastName);
    // Typing into the widget behind the node shows that the node is the line edit itself.
    typeText(qobject_cast<QWidget *>(lastName->object()), QStringLiteral("Сивц"));
    QCOMPARE(lastName->text(QAccessible::Value), QStringLiteral("Сивц"));
    // QTRY_COMPARE waits for the filter to apply; in this fixture exactly one row matches the
    // typed text.
    QTRY_COMPARE(count->text(QAccessible::Name), QStringLiteral("Число строк: 1"));
}

void TestAccessibility::attendanceFilterBoxes()
{
    const QString file =
        createAcsFixture(m_env->folder() + QStringLiteral("/attendance.sqlite"), {QStringLiteral("attendance.sql")});
    db::Connection connection;
    connection.setConnectionString(testConnectionString(file));
    auto *window = new TFAttendance(connection);
    window->Open_Form({}, QDate(2024, 3, 4), QDate(2024, 3, 10));
    // Wide enough for the header's full length plus a margin, so that each filter box is on screen
    // and can be hit by point.
    window->resize(window->cxGridAttendanceHeader->length() + 100, 400); // every column on screen
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(window->FDQAttendance->rowCount() > 0);

    const AccessibleTree tree(window);
    QCOMPARE(tree.faults(), QStringList());
    QCOMPARE(tree.unreachedInsideViews(window), QStringList());
    // Each attendance column, from 0 to ColumnCount - 1, needs a box named by the filter prefix
    // and its long caption.
    for (int c = 0; c < AttendanceModel::ColumnCount; ++c) {
        const QString name = QStringLiteral("Фильтр: ") + AttendanceModel::longCaption(AttendanceModel::Column(c));
        QAccessibleInterface *box = tree.find(QAccessible::EditableText, name);
        QVERIFY2(box, qPrintable(name));
        QVERIFY2(reachedByPoint(window, box), qPrintable(name));
    }
    // Deleted before the connection it was given leaves scope at the end of the function.
    delete window;
}

void TestAccessibility::companionGrids()
{
    const QString file =
        createAcsFixture(m_env->folder() + QStringLiteral("/companions.sqlite"), {QStringLiteral("companions.sql")});
    db::Connection connection;
    connection.setConnectionString(testConnectionString(file));
    auto *window = new TFTabs(connection);
    window->Open_Form(kOrlov, QDate(2024, 8, 24), QString());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // OK runs the companion search; the grid must have rows before the tree is walked.
    QTest::mouseClick(window->cxButOK, Qt::LeftButton);
    QVERIFY(window->cxGridDBTabOtchet1->model()->rowCount() > 0);

    const AccessibleTree tree(window);
    QCOMPARE(tree.faults(), QStringList());
    // Only the tree's consistency and the named widgets inside its views are checked here; no
    // widget is looked up by name or by point.
    QCOMPARE(tree.unreachedInsideViews(window), QStringList());
    delete window;
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
