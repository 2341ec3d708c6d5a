/*
 * Test helpers for the report preview: one watches for the modal preview while an action runs,
 * records what it showed and closes it; the other exports a laid-out report to PDF and reads its
 * text back through pdftotext.
 */
#include "support/PreviewSeen.h"

#include "reports/ReportExport.h"
#include "reports/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

PreviewSeen runAndClosePreview(const std::function<void()> &action)
{
    PreviewSeen seen;
    QTimer poll;
    poll.setInterval(10);
    // The preview's own modal event loop, running inside action(), still delivers this timer's
    // ticks. The shown flag keeps only the first preview's state.
    QObject::connect(&poll, &QTimer::timeout, [&seen] {
        auto *preview = qobject_cast<reports::ReportPreview *>(QApplication::activeModalWidget());
        if (!preview || seen.shown)
            return;
        seen.shown = true;
        seen.document = preview->document();
        seen.pageCount = preview->pageCount();
        seen.maximized = preview->isMaximized();
        // Rejecting the preview ends its modal loop, so action() can return.
        preview->reject();
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}

QString pdfText(const reports::ReportDocument &document, const QString &folder)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return {};
    const QString pdf = QDir(folder).filePath(QStringLiteral("report.pdf"));
    reports::exportReportPdf(document, pdf);
    QProcess process;
    process.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A run longer than 60 seconds, or a nonzero exit, gives the same empty result as a missing
    // pdftotext.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    // One blank between words, whatever the layout's columns made of the spacing.
    return QString::fromUtf8(process.readAllStandardOutput())
        .replace(QRegularExpression(QStringLiteral(R"([ \t]+)")), QStringLiteral(" "));
}
