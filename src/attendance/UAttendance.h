#pragma once

#include "search/SearchCriteria.h"

#include <functional>
#include <optional>
#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableView;

namespace app {
class DateBox;
}

namespace db {
class Connection;
}
namespace reports {
class TableSource;
}
namespace browser {
class EventHistory;
class PersonsFilterHeader;
}
namespace attendance {
class AttendanceModel;
class PresenceChartView;
}

// The attendance sheet "Первый вход и последний выход": for the employees of a search and a range of
// days, each employee's first and last pass of every day with their devices, the time on site and the
// number of passes, optionally the work days without a pass, and a summary row per employee. The table
// sorts by a header click and filters by the row under the headers; the tab "График" draws the days of
// the focused row's employee, with every pass of the day read through the event list's statement. It
// reads the program's connection and hands its table to the main window's export; it knows nothing else
// of the main window.
class TFAttendance : public QWidget
{
    Q_OBJECT
public:
    // The main window's export of a table as displayed; kind 1 Excel, 2 HTML, 3 xlsx.
    using Exporter = std::function<void(quint8 kind, const reports::TableSource &grid)>;

    // Dates are today's and the geometry the one last saved; a window without an exporter offers no export.
    explicit TFAttendance(db::Connection &connection, Exporter exporter = {}, QWidget *parent = nullptr);
    ~TFAttendance() override;

    // Takes the employees of a search and a day range, and builds the sheet for them.
    void Open_Form(const search::SearchCriteria &aCriteria, const QDate &aDateS, const QDate &aDatePo);
    const search::SearchCriteria &criteria() const { return m_criteria; }

    QWidget *PanelFiltr = nullptr;
    app::DateBox *cxDateS = nullptr;
    app::DateBox *cxDatePo = nullptr;
    QPushButton *cxButOK = nullptr;
    QCheckBox *cxCheckNoEvents = nullptr;
    QPushButton *cxButExport = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Excel1 = nullptr;
    QAction *HTML1 = nullptr;
    QAction *ExcelXlsx1 = nullptr;
    QTableView *cxGridAttendance = nullptr;
    browser::PersonsFilterHeader *cxGridAttendanceHeader = nullptr;
    attendance::AttendanceModel *FDQAttendance = nullptr;
    QLabel *cxLabTotals = nullptr;
    QTabWidget *cxTabs = nullptr;
    QWidget *cxTabTable = nullptr;
    QScrollArea *cxTabChart = nullptr;
    attendance::PresenceChartView *cxChart = nullptr;

public Q_SLOTS:
    // "ОК": builds the sheet for the dates in the boxes; on failure the table stays empty.
    void cxButOKClick();
    // "Дни без событий": adds or removes the absence rows, without asking the server again.
    void cxCheckNoEventsClick();
    void cxButExportClick(QAction *item);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *createFilterPanel();
    // The table in its frame, through which assistive technology reaches the filter row.
    QWidget *createGrid();
    // "Таблица" with the grid, first and current, and "График".
    QWidget *createTabs();
    // While "График" is shown: the chart of the focused row's employee (of the first row when none
    // is focused), its passes read once per employee and sheet.
    void updateChart();
    int focusedEmployee() const;
    void applyFilterTexts();
    void showColumnMenu(const QPoint &globalPosition);
    void updateTotals();

    db::Connection &m_connection;
    Exporter m_exporter;
    search::SearchCriteria m_criteria;
    browser::EventHistory *m_passes = nullptr;
    std::optional<int> m_chartEmployee; // whose chart is drawn; none before the first or after a new sheet
    bool m_sheetChanging = false;       // "ОК" is replacing the sheet: the chart waits for the new one
};

// The one attendance window; empty while none is open.
extern QPointer<TFAttendance> FAttendance;
