// The employee report: the card's "Отчет по сотруднику" menu. The employee and the events of the days
// in the event pane are laid out on a template from program_files and shown in the preview.
#include "main/UMain.h"

#include "app/Clock.h"
#include "app/Paths.h"
#include "app/WaitText.h"
#include "browser/EventHistory.h"
#include "browser/PersonsStamp.h"
#include "reports/EmployeeReport.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPreview.h"

#include <optional>
#include <QAction>
#include <QApplication>
#include <QFileInfo>

namespace {

const QString kTitleReport = QStringLiteral("Отчет по сотруднику!");

QString templateFile(int number)
{
    return app::Paths::dataFile(QStringLiteral("Otchet%1.fr3").arg(number));
}

// The hourglass while the data is read and laid out; the preview itself is for the operator to work
// in, so it gets the normal cursor.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

void TFMain::OtchetEmploeeClick(QAction *aItem)
{
    if (!aItem)
        return;
    const int number = aItem->data().toInt();
    app::runAction(
        this, kTitleReport, QStringLiteral("Ждите, выполняется запрос..."),
        [&] {
            std::optional<reports::ReportDocument> document;
            {
                BusyCursor busy;
                if (!Show_Report(number))
                    return;
                events->Open_Report();
                for (const browser::EventRow &row : events->rows()) {
                    frxReportData->addEvent(row.id,
                                            row.dateTime == browser::kNoStamp ? QDateTime()
                                                                              : browser::stampDateTime(row.dateTime),
                                            row.message, row.details, row.device);
                }
                reports::ReportLayoutOptions options;
                options.now = app::Clock::now();
                options.locale = QLocale();
                document = reports::layOutReport(frxReport1, frxReportData->data(), options);
            }
            reports::ReportPreview::showReport(std::move(*document), this);
        },
        app::Repaint::Yes, app::Hourglass::No);
}

bool TFMain::Show_Report(int aNumber)
{
    if (Emp_ID().isEmpty())
        return false;
    // A missing template is no error: the report is then empty and the preview shows no pages.
    frxReport1 = std::make_shared<const reports::ReportTemplate>();
    frxReportData = std::make_shared<reports::EmployeeReport>();
    const QString file = templateFile(aNumber);
    if (QFileInfo(file).isFile())
        frxReport1 = std::make_shared<const reports::ReportTemplate>(reports::ReportTemplate::fromFile(file));
    frxReportData->loadEmployee(*FDConnectionKovantis, Emp_ID());
    return true;
}
