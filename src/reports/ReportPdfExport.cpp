#include "reports/ExportFile.h"
#include "reports/ReportExport.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPainter.h"

#include "app/Error.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace reports {

namespace {

// Fine enough for print; texts and lines stay vectors whatever it is.
constexpr int kPdfResolution = 300;

// A PDF text string that holds any characters: UTF-16BE with its byte order mark, in hex.
QByteArray pdfString(const QString &text)
{
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : text) {
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xFF));
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

// Qt writes no author into the document information, so it is added as the standard incremental
// update: the information object written again with /Author, a cross-reference section for it and a
// trailer pointing back to Qt's. Readers take the newest definition of the object.
QByteArray withAuthor(const QByteArray &pdf, const QString &author)
{
    static const QRegularExpression trailerPattern(
        QStringLiteral(R"(trailer\s*<<(.*?)>>\s*startxref\s*(\d+)\s*%%EOF\s*$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QString tail = QString::fromLatin1(pdf.right(1024));
    const QRegularExpressionMatch trailer = trailerPattern.match(tail);
    static const QRegularExpression infoPattern(QStringLiteral(R"(/Info\s+(\d+)\s+0\s+R)"));
    static const QRegularExpression rootPattern(QStringLiteral(R"(/Root\s+(\d+)\s+0\s+R)"));
    static const QRegularExpression sizePattern(QStringLiteral(R"(/Size\s+(\d+))"));
    const QRegularExpressionMatch info = infoPattern.match(trailer.captured(1));
    const QRegularExpressionMatch root = rootPattern.match(trailer.captured(1));
    const QRegularExpressionMatch size = sizePattern.match(trailer.captured(1));
    if (!trailer.hasMatch() || !info.hasMatch() || !root.hasMatch() || !size.hasMatch())
        throw velmora::Error(QStringLiteral("Не удалось дописать сведения о документе PDF."));

    // The old dictionary's entries, with the author added.
    const QByteArray objectStart = info.captured(1).toLatin1() + " 0 obj";
    const qsizetype start = pdf.indexOf("\n" + objectStart);
    const qsizetype open = pdf.indexOf("<<", start);
    const qsizetype close = pdf.indexOf(">>\nendobj", open);
    if (start < 0 || open < 0 || close < 0)
        throw velmora::Error(QStringLiteral("Не удалось дописать сведения о документе PDF."));
    const QByteArray entries = pdf.mid(open + 2, close - open - 2);

    QByteArray update = pdf;
    if (!update.endsWith('\n'))
        update += '\n';
    const qsizetype objectOffset = update.size();
    update += objectStart + "\n<<" + entries + "/Author " + pdfString(author) + "\n>>\nendobj\n";
    const qsizetype xrefOffset = update.size();
    update += "xref\n0 1\n0000000000 65535 f \n" + info.captured(1).toLatin1() + " 1\n" +
              QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n \n";
    update += "trailer\n<<\n/Size " + size.captured(1).toLatin1() + "\n/Info " + info.captured(1).toLatin1() +
              " 0 R\n/Root " + root.captured(1).toLatin1() + " 0 R\n/Prev " + trailer.captured(2).toLatin1() +
              "\n>>\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return update;
}

} // namespace

void exportReportPdf(const ReportDocument &document, const QString &path)
{
    const QString program = QCoreApplication::applicationName();
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setCreator(program);
        writer.setTitle(QFileInfo(path).completeBaseName());
        // Pictures go in as Qt's PDF engine writes them: JPEG at its fixed quality 94 (it offers no
        // setting; the lossless alternative would make a photo several times larger). Fonts are embedded.
        if (document.pages.empty()) {
            QPainter blank; // an empty report is still a readable document: one blank page
            if (!blank.begin(&writer))
                throw velmora::Error(cannotWriteMessage(path, QStringLiteral("PDF не создан.")));
        } else {
            renderReport(document, writer);
        }
    }
    ExportFile file(path);
    file.write(withAuthor(pdf, program));
    file.commit();
}

} // namespace reports
