/*
 * Turns the on-site list into a printable report. layOutMusterList sorts people by department and
 * name, flattens them into an in-memory data set named Lines with a count line before each
 * department, and hands it with a template built here to reports::layOutReport. The template has a
 * title band, a caption band, one data band repeated for each Lines row, and a summary band. Each
 * data cell is a field reference such as [Lines."Name"] that the layout fills from the data set.
 */
#include "muster/MusterPrint.h"

#include <algorithm>

namespace muster {

namespace {

const QString kStamp = QStringLiteral("dd.MM.yyyy HH:mm");
const QString kLines = QStringLiteral("Lines");

// field must match a column name of the Lines data set; caption is the printed heading; width is
// in the layout's pixels.
struct PrintedColumn
{
    const char *field;
    const char *caption;
    double width;
};

// A4 upright within 10 mm margins: 718 pixels across.
constexpr PrintedColumn kColumns[] = {{"Name", "ФИО", 240},
                                      {"TableNumber", "Таб. №", 60},
                                      {"Position", "Должность", 120},
                                      {"Entered", "Вошел", 122},
                                      {"Where", "Где", 176}};
// Equals the sum of the column widths, 240 + 60 + 120 + 122 + 176 = 718, so the captions and cells
// fill the line exactly.
constexpr double kWidth = 718;

// Defaults to 12-pixel regular text; the title passes bold and 18.
reports::ReportObject text(const QString &content, const QRectF &rect, bool bold = false, double height = 12)
{
    reports::ReportObject object;
    object.text = content;
    object.rect = rect;
    object.font.family = QStringLiteral("DejaVu Sans");
    object.font.pixelHeight = height;
    object.font.bold = bold;
    object.stretches = true;
    return object;
}

reports::ReportBand band(reports::BandKind kind, double top, double height)
{
    reports::ReportBand b;
    b.kind = kind;
    b.top = top;
    b.height = height;
    b.stretched = true;
    return b;
}

// Band tops stack down the page: title 0 to 48, captions from 50, data from 80, summary from 110,
// with a small gap between bands.
std::shared_ptr<const reports::ReportTemplate> musterTemplate(const QString &title, const QString &period,
                                                              const QString &total)
{
    reports::ReportPageSetup page;
    reports::ReportBand heading = band(reports::BandKind::ReportTitle, 0, 48);
    heading.objects.push_back(text(title, QRectF(0, 0, kWidth, 24), true, 18));
    heading.objects.push_back(text(period, QRectF(0, 26, kWidth, 18)));
    page.bands.push_back(heading);

    reports::ReportBand captions = band(reports::BandKind::Header, 50, 20);
    reports::ReportBand rows = band(reports::BandKind::MasterData, 80, 18);
    rows.dataSet = kLines;
    // x advances by each width, so each caption sits straight above its data cell.
    double x = 0;
    for (const PrintedColumn &column : kColumns) {
        reports::ReportObject caption = text(QString::fromUtf8(column.caption), QRectF(x, 0, column.width, 18), true);
        caption.frame.sides = reports::ReportFrame::Bottom;
        captions.objects.push_back(caption);
        // Example: the TableNumber column gives [Lines."TableNumber"] at x = 240, width 60.
        rows.objects.push_back(text(QStringLiteral("[%1.\"%2\"]").arg(kLines, QLatin1String(column.field)),
                                    QRectF(x, 0, column.width, 16)));
        x += column.width;
    }
    // A department's line across the page, bold, over the empty cells of its row.
    rows.objects.push_back(text(QStringLiteral("[%1.\"Department\"]").arg(kLines), QRectF(0, 0, kWidth, 16), true));
    page.bands.push_back(captions);
    page.bands.push_back(rows);

    reports::ReportBand summary = band(reports::BandKind::ReportSummary, 110, 24);
    reports::ReportObject sum = text(total, QRectF(0, 4, kWidth, 18), true);
    sum.frame.sides = reports::ReportFrame::Top;
    summary.objects.push_back(sum);
    page.bands.push_back(summary);

    auto layout = std::make_shared<reports::ReportTemplate>();
    layout->pages.push_back(std::move(page));
    return layout;
}

} // namespace

reports::ReportDocument layOutMusterList(QList<OnSite> people, const QDateTime &since, const QDateTime &until,
                                         const QDateTime &printedAt)
{
    // Stable, so people with equal department and name keep their order; localeAwareCompare orders
    // Cyrillic by the system locale rather than by code points.
    std::stable_sort(people.begin(), people.end(), [](const OnSite &a, const OnSite &b) {
        const int department = QString::localeAwareCompare(a.department, b.department);
        return department != 0 ? department < 0 : QString::localeAwareCompare(a.fullName, b.fullName) < 0;
    });
    reports::ReportMemoryDataSet lines({QStringLiteral("Name"), QStringLiteral("TableNumber"),
                                        QStringLiteral("Position"), QStringLiteral("Entered"), QStringLiteral("Where"),
                                        QStringLiteral("Department")});
    // Each pass takes the run [first, end) of one department, which the sort made adjacent.
    // Example: departments A, A, B give the rows "A: 2 чел.", two people, "B: 1 чел.", one person.
    for (qsizetype first = 0; first < people.size();) {
        qsizetype end = first;
        while (end < people.size() && people[end].department == people[first].department)
            ++end;
        // The five person fields are left empty, so only the bold full-width department text
        // prints on this row.
        lines.addRow({QString(), QString(), QString(), QString(), QString(),
                      QStringLiteral("%1: %2 чел.").arg(people[first].department).arg(end - first)});
        for (qsizetype i = first; i < end; ++i) {
            const OnSite &p = people[i];
            // Person rows supply five values and none for Department, the field that the
            // full-width bold object reads.
            lines.addRow({p.fullName, p.tableNumber, p.position, p.entered.toString(kStamp), p.entryDevice});
        }
        first = end;
    }
    const QString period = QStringLiteral("Период: с %1 по %2. Напечатано %3.")
                               .arg(since.toString(kStamp), until.toString(kStamp), printedAt.toString(kStamp));
    // Counts people, not Lines rows, so the department lines are not included in the total.
    const QString total = QStringLiteral("Всего на объекте: %1 чел.").arg(people.size());
    // Holds a pointer to the local lines, which lives until layOutReport has returned.
    const reports::ReportData data{{kLines, &lines}};
    reports::ReportLayoutOptions options;
    // The same printedAt that appears in the period line.
    options.now = printedAt;
    return reports::layOutReport(musterTemplate(QStringLiteral("На объекте"), period, total), data, options);
}

} // namespace muster
