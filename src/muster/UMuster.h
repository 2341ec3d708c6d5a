#pragma once

#include <functional>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QStackedWidget;
class QTableView;
class QTimer;

namespace db {
class Connection;
}
namespace reports {
class TableSource;
}
namespace muster {
class MusterModel;
struct OnSite;
} // namespace muster

// "На объекте": who is on site now, by the entry and exit devices the operator marked. A period
// from "c" (24 hours ago at first, so a night shift counts) to now; "Обновить" reads the list
// again, and "Обновлять каждые 30 с" does so while the window is open, never while another of the
// program's statements runs. The list sorts by a header click (by department at first), narrows
// by the quick filter, exports like the other tables and prints, grouped by department, through
// the report preview.
class TFMuster : public QWidget
{
    Q_OBJECT
public:
    // The main window's export of a table as displayed; kind 1 Excel, 2 HTML, 3 xlsx.
    using Exporter = std::function<void(quint8 kind, const reports::TableSource &grid)>;
    // Opens "Направления устройств..." (the main window's command).
    using OpenDirections = std::function<void()>;

    TFMuster(db::Connection &connection, Exporter exporter, OpenDirections openDirections, QWidget *parent = nullptr);
    ~TFMuster() override;

    // Shows the window with its period starting 24 hours before now, and reads the list.
    void Open_Form();
    // Reads the list for the period; without an entry device, says so instead.
    void cxButRefreshClick();
    void cxButExportClick(QAction *item);
    // "Печать": the list as displayed, by department with counts and the total, in the report preview.
    void cxButPrintClick();

    QDateTimeEdit *cxDateTimeS = nullptr;
    QPushButton *cxButRefresh = nullptr;
    QCheckBox *cxCheckAutoRefresh = nullptr;
    QLineEdit *cxTextFilter = nullptr;
    QPushButton *cxButExport = nullptr;
    QMenu *PopupExport = nullptr;
    QPushButton *cxButPrint = nullptr;
    QStackedWidget *cxPages = nullptr;
    QTableView *cxGridMuster = nullptr;
    QLabel *cxLabNoDevices = nullptr;
    QPushButton *cxButDirections = nullptr;
    QLabel *cxLabCount = nullptr;
    QTimer *TimerRefresh = nullptr;
    muster::MusterModel *FDQMuster = nullptr;
    QSortFilterProxyModel *DataMuster = nullptr;

    static constexpr int kRefreshMilliseconds = 30'000;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *createFilterPanel();
    QWidget *createListPage();
    QWidget *createNoDevicesPage();
    void showCount();
    void TimerRefreshTimer();

    QList<muster::OnSite> displayedPeople() const;

    db::Connection &m_connection;
    QDateTime m_readUntil; // the "now" of the list shown
    Exporter m_exporter;
    OpenDirections m_openDirections;
};

extern QPointer<TFMuster> FMuster;
