#pragma once

// Programs outside Velmora that read exported files back: Python with xlrd, and LibreOffice.
// They check the writers against readers that share none of their code.

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

// The Python that has xlrd (the distribution's, which scripts/setup-deps equips).
inline QString pythonWithXlrd()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo::exists(system) ? system : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Runs a Python script with arguments; its standard output, or a test failure with its errors.
inline bool runPython(const QString &script, const QStringList &arguments, QByteArray &output)
{
    QProcess process;
    process.start(pythonWithXlrd(), QStringList{QStringLiteral("-c"), script} + arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << "python failed:" << process.errorString() << process.readAllStandardError();
        return false;
    }
    output = process.readAllStandardOutput();
    return true;
}

inline QString soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// Converts files with LibreOffice, headless, with a private profile so parallel runs do not clash.
// filter is a --convert-to argument such as "csv:Text - txt - csv (StarCalc):44,34,76".
inline bool convertWithLibreOffice(const QStringList &files, const QString &filter, const QString &outFolder,
                                   const QString &profileFolder)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("-env:UserInstallation=file://") + profileFolder,
                          QStringLiteral("--headless"),
                          QStringLiteral("--norestore"),
                          QStringLiteral("--convert-to"),
                          filter,
                          QStringLiteral("--outdir"),
                          outFolder};
    process.start(soffice(), arguments + files);
    if (!process.waitForFinished(300000) || process.exitCode() != 0) {
        qWarning().noquote() << "soffice failed:" << process.readAll();
        return false;
    }
    return true;
}

// Every cell of a workbook's first sheet as xlrd reads it, one array per row: [type, value] with the type
// "text", "number", "date" (its value the serial day number as stored) or "bool"; null for an empty cell.
// An empty array when xlrd fails.
inline QJsonArray readFirstSheetWithXlrd(const QString &path)
{
    const char script[] = R"(
import sys, json, xlrd
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
types = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_DATE: "date", xlrd.XL_CELL_BOOLEAN: "bool"}
json.dump([[None if c.ctype == xlrd.XL_CELL_EMPTY else [types.get(c.ctype, "other"), c.value] for c in sheet.row(r)]
           for r in range(sheet.nrows)], sys.stdout, ensure_ascii=False)
)";
    QByteArray output;
    if (!runPython(QString::fromLatin1(script), {path}, output))
        return {};
    return QJsonDocument::fromJson(output).array();
}

// The first sheet of each workbook as LibreOffice shows it: converted to CSV, every cell as its shown text.
// The files need distinct base names; an empty list when LibreOffice or the reading fails.
inline QList<QJsonArray> readWithLibreOffice(const QStringList &files, const QString &workFolder)
{
    const QString csv = workFolder + QStringLiteral("/csv");
    if (!convertWithLibreOffice(files, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), csv,
                                workFolder + QStringLiteral("/profile")))
        return {};
    QStringList converted;
    for (const QString &file : files)
        converted << QDir(csv).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".csv"));
    const char script[] = R"(
import sys, csv, json
json.dump([list(csv.reader(open(p, encoding="utf-8", newline=""))) for p in sys.argv[1:]], sys.stdout, ensure_ascii=False)
)";
    QByteArray output;
    if (!runPython(QString::fromLatin1(script), converted, output))
        return {};
    QList<QJsonArray> sheets;
    for (const QJsonValue &sheet : QJsonDocument::fromJson(output).array())
        sheets << sheet.toArray();
    return sheets;
}

// LibreOffice's text of a date or time cell without the conventions of its locale: the year when it shows
// one, then the time with a two-digit hour ("1899 00:00", "08:15:00"). Other texts stay as they are.
inline QString withoutLocale(const QString &shown)
{
    static const QRegularExpression year(QStringLiteral("\\b(\\d{4})\\b"));
    static const QRegularExpression time(QStringLiteral("\\b(\\d{1,2})(:\\d{2}(?::\\d{2})?)\\b"));
    const QRegularExpressionMatch clock = time.match(shown);
    if (!clock.hasMatch())
        return shown;
    const QRegularExpressionMatch day = year.match(shown);
    return (day.hasMatch() ? day.captured(1) + u' ' : QString()) + clock.captured(1).rightJustified(2, u'0') +
           clock.captured(2);
}
