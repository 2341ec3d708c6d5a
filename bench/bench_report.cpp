// Measures the employee report on a long period: one employee with 5,000 events laid out over the
// shipped template Otchet1.fr3 and written to PDF, each step timed, with the process's peak memory.
// Usage: bench_report [events] [folder to keep the PDF in]
#include "reports/ReportExport.h"
#include "reports/ReportLayout.h"

#include "ProcessMemory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace reports;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Velmora"));
    QTextStream out(stdout);
    // A non-numeric count gives 0 events.
    const int eventCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    QTemporaryDir temporary;
    // The temporary folder exists whether or not a folder is given. When none is given, the PDF is
    // written there and removed when the folder object is destroyed at return.
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();

    ReportMemoryDataSet employee({QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("SecondName"),
                                  QStringLiteral("EmpGroup"), QStringLiteral("EmpPosition")});
    // A single employee row, the one the whole report is about.
    employee.addRow({QStringLiteral("Иванов"), QStringLiteral("Андрей"), QStringLiteral("Петрович"),
                     QStringLiteral("Управление / Служба безопасности / Бюро пропусков"),
                     QStringLiteral("Старший инспектор")});
    static const QStringList devices{QStringLiteral("Турникет 1, главный вход"), QStringLiteral("Турникет 2, склад"),
                                     QStringLiteral("Дверь 14, серверная")};
    static const QStringList messages{QStringLiteral("Проход разрешён"), QStringLiteral("Выход разрешён"),
                                      QStringLiteral("Доступ запрещён: нет прав в это время")};
    ReportMemoryDataSet events({QStringLiteral("_id"), QStringLiteral("DateTime"), QStringLiteral("Message"),
                                QStringLiteral("Details"), QStringLiteral("Value")});
    const QDateTime start(QDate(2024, 1, 9), QTime(8, 0));
    // Event i falls 1537 s after event i-1 from 08:00, so event 3 is at 09:16:51. Messages cycle
    // every event through the three texts. Devices change every second event: events 0 and 1 use
    // the first device, 2 and 3 the second, 4 and 5 the third, then the cycle repeats. Ids start
    // at 1.
    for (int i = 0; i < eventCount; ++i)
        events.addRow({i + 1, start.addSecs(qint64(i) * 1537), messages[i % messages.size()], QString(),
                       devices[(i / 2) % devices.size()]});

    const QString templatePath = QStringLiteral(VELMORA_TEMPLATES "/Otchet1.fr3");
    QElapsedTimer timer;
    timer.start();
    // Timing starts before the template is read, so the layout figure includes parsing
    // Otchet1.fr3.
    auto source = std::make_shared<const ReportTemplate>(ReportTemplate::fromFile(templatePath));
    ReportLayoutOptions options;
    options.now = QDateTime::currentDateTime();
    const ReportDocument document = layOutReport(
        source, {{QStringLiteral("frxDBDataset1"), &employee}, {QStringLiteral("frxDBDataset2"), &events}}, options);
    // restart returns the elapsed milliseconds and starts again at zero, so writing covers only
    // the PDF export.
    const qint64 layout = timer.restart();
    const QString pdf = QDir(folder).filePath(QStringLiteral("report-%1.pdf").arg(eventCount));
    exportReportPdf(document, pdf);
    const qint64 writing = timer.elapsed();

    out << "employee report, " << eventCount << " events over " << QFileInfo(templatePath).fileName() << ": "
        << document.pages.size() << " pages\n"
        << "  layout " << layout << " ms, PDF " << writing << " ms (" << QFileInfo(pdf).size() / 1024 << " KiB), total "
        << layout + writing << " ms (target under 2000 ms)\n"
        << "  peak memory " << bench::peakResidentBytes() / (1024 * 1024) << " MiB\n";
    return 0;
}
