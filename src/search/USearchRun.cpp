// The search command and the search itself.
#include "search/USearch.h"

#include "app/Clock.h"
#include "app/Messages.h"
#include "app/WaitText.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "search/SearchStatement.h"
#include "search/SearchTarget.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>

namespace {

const QString kSearchTitle = QStringLiteral("Поиск!");

// A wait text painted at once: pending events run, input stays queued.
void showWaitText(const QString &text)
{
    app::StatusText::set(text);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

bool TFSearch::Run_Filters()
{
    // The wait texts let events run; a search request among them must not start a second search.
    if (m_searching)
        return false;
    m_searching = true;
    const auto searchEnded = qScopeGuard([this] { m_searching = false; });

    bool found = false;
    bool nothingFound = false;
    m_criteriaLine.clear();
    // Status text and cursor are restored on every path before any message shows.
    app::runAction(this, kSearchTitle, QString(), [&] {
        db::Connection &connection = m_target.connection();
        connection.ensureOpen();
        db::Query query(connection); // reads forward only; released on every path

        showWaitText(QStringLiteral("Ждите, идет очистка таблицы..."));
        m_target.Sbros();

        showWaitText(QStringLiteral("Ждите, выполняется запрос..."));
        const search::SearchCriteria criteria = this->criteria();
        m_lastCriteria = criteria;
        const search::SearchStatement statement(criteria, app::Clock::now().date());
        m_criteriaLine = statement.criteriaLine();
        m_target.setEventColumnsShown(criteria.events);
        if (criteria.events)
            m_target.setEventDates(criteria.eventFrom, criteria.eventTo);
        statement.bindTo(query);
        query.open();

        showWaitText(QStringLiteral("Ждите, идет загрузка таблицы..."));
        m_target.loadRecords(query);

        if (m_target.recordCount() == 0) {
            nothingFound = true;
        } else if (m_target.displayedRowCount() > 0) {
            // Rows the view's filter row hides all: nothing to focus and nothing to say.
            m_target.focusRow(0);
            m_target.OpenTabRecord(0);
            found = true;
        }
    });
    if (nothingFound)
        app::Messages::information(kSearchTitle, QStringLiteral("Поиск не дал результатов."), this);
    return found;
}

void TFSearch::cxButFiltr1Click(QWidget *Sender)
{
    if (m_searching)
        return;
    const QPointer<QWidget> button = Sender ? Sender : static_cast<QWidget *>(cxButFiltr1);
    button->setEnabled(false);
    const auto enableAgain = qScopeGuard([&button] {
        if (button)
            button->setEnabled(true);
    });
    if (Run_Filters())
        hide();
}
