// Measures the three table writers on a table shaped like the result table (employee and event
// columns: texts, numbers, date-times, Booleans), made in memory: the time of each export and the
// memory it adds above the table, for a small and a large table, so the growth with the row count
// shows. Usage: bench_export [rows] [folder to keep the files in] [xls|xlsx|html: that format only]
#include "reports/HtmlTableWriter.h"
#include "reports/MemoryTable.h"
#include "reports/XlsWriter.h"
#include "reports/XlsxWriter.h"

#include <ctime>
#include <functional>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include "ProcessMemory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

using namespace reports;

namespace {

QTextStream out(stdout);


QList<TableColumn> resultColumns()
{
    return {{QStringLiteral("№"), ColumnKind::Number, 40},
            {QStringLiteral("Дата"), ColumnKind::Date, 70},
            {QStringLiteral("Время"), ColumnKind::TimeOfDay, 60},
            {QStringLiteral("Сообщение"), ColumnKind::Text, 150},
            {QStringLiteral("Устройство"), ColumnKind::Text, 120},
            {QStringLiteral("Фамилия"), ColumnKind::Text, 120},
            {QStringLiteral("Имя"), ColumnKind::Text, 100},
            {QStringLiteral("Отчество"), ColumnKind::Text, 120},
            {QStringLiteral("Дата рождения"), ColumnKind::Text, 90},
            {QStringLiteral("Пол"), ColumnKind::Text, 40},
            {QStringLiteral("Табельный номер"), ColumnKind::Text, 90},
            {QStringLiteral("Подразделение"), ColumnKind::Text, 200},
            {QStringLiteral("Должность"), ColumnKind::Text, 150},
            {QStringLiteral("Создан"), ColumnKind::DateTime, 120},
            {QStringLiteral("Заблокирован"), ColumnKind::Boolean, 40},
            {QStringLiteral("Возраст"), ColumnKind::Number, 50}};
}

// Rows like an events-mode answer: a few thousand employees passing many times.
std::unique_ptr<MemoryTable> makeTable(int rows)
{
    static const QStringList lastNames{QStringLiteral("Иванов"),  QStringLiteral("Петрова"),
                                       QStringLiteral("Сидоров"), QStringLiteral("Кузнецова"),
                                       QStringLiteral("Смирнов"), QStringLiteral("Попова")};
    static const QStringList firstNames{QStringLiteral("Андрей"), QStringLiteral("Мария"), QStringLiteral("Олег"),
                                        QStringLiteral("Елена"), QStringLiteral("Игорь")};
    auto table = std::make_unique<MemoryTable>(QStringLiteral("Excel"), resultColumns(), QStringLiteral("Да"),
                                               QStringLiteral("Нет"));
    table->reserve(rows);
    const QDateTime start(QDate(2026, 3, 1), QTime(7, 0));
    for (int i = 0; i < rows; ++i) {
        const int person = (i * 7919) % 4400;
        const QDateTime at = start.addSecs(qint64(i) * 37);
        table->addRow({i + 1, at, at, i % 5 == 0 ? QStringLiteral("Проход запрещён") : QStringLiteral("Проход"),
                       QStringLiteral("Турникет %1").arg(i % 12 + 1), lastNames[person % lastNames.size()],
                       firstNames[person % firstNames.size()], QStringLiteral("Отчество %1").arg(person % 300),
                       QStringLiteral("%1.05.1980").arg(person % 28 + 1, 2, 10, QChar(u'0')),
                       person % 2 ? QStringLiteral("М") : QStringLiteral("Ж"), QString::number(10000 + person),
                       QStringLiteral("Подразделение %1 <цех & склад>").arg(person % 40),
                       QStringLiteral("Должность %1").arg(person % 60),
                       QDateTime(QDate(2020, 1, 1), QTime(9, 0)).addDays(person), person % 17 == 0, 20 + person % 45});
    }
    return table;
}

struct Format
{
    const char *name;
    const char *file;
    std::function<void(const TableSource &, const QString &)> write;
};

void measure(int rows, const QString &folder, const QString &only)
{
    const qint64 before = bench::residentBytes();
    const auto table = makeTable(rows);
    const qint64 tableBytes = bench::residentBytes() - before;
    out << "rows " << rows << ", the table in memory: " << tableBytes / 1024 / 1024 << " MiB\n";
    const QList<Format> formats{
        {"xls", "Excel.xls", [](const TableSource &t, const QString &p) { XlsWriter::write(t, p); }},
        {"xlsx", "Excel.xlsx", [](const TableSource &t, const QString &p) { XlsxWriter::write(t, p); }},
        {"html", "HTML.html", [](const TableSource &t, const QString &p) { HtmlTableWriter::write(t, p); }},
    };
    for (const Format &format : formats) {
        if (!only.isEmpty() && only != QLatin1String(format.name))
            continue;
        const QString path = QDir(folder).filePath(QString::fromLatin1(format.file));
        const qint64 resident = bench::residentBytes();
        bench::resetPeak();
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpuStart = std::clock();
        format.write(*table, path);
        const qint64 elapsed = timer.elapsed();
        // The processor time too: on a busy machine the wall time says more about the neighbours.
        const auto cpu = qint64(double(std::clock() - cpuStart) * 1000 / CLOCKS_PER_SEC);
        const qint64 added = bench::peakResidentBytes() - resident;
        out << QStringLiteral("  %1  %2 ms (processor %3 ms)  peak +%4 MiB above the table  file %5 MiB\n")
                   .arg(QString::fromLatin1(format.name), -5)
                   .arg(elapsed, 6)
                   .arg(cpu, 6)
                   .arg(double(added) / 1024 / 1024, 6, 'f', 1)
                   .arg(double(QFileInfo(path).size()) / 1024 / 1024, 6, 'f', 1);
        out.flush();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int rows = arguments.size() > 1 ? arguments[1].toInt() : 100000;
    QTemporaryDir temporary;
    const QString folder = arguments.size() > 2 ? arguments[2] : temporary.path();
    QDir().mkpath(folder);
    // A tenth of the rows first: what the larger export adds beyond it is growth with the row count.
    const QString only = arguments.size() > 3 ? arguments[3] : QString();
    measure(std::max(1, rows / 10), folder, only);
    measure(rows, folder, only);
    return 0;
}
