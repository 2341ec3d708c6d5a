#pragma once

// Programs outside Velmora that read exported files back: Python with xlrd, and LibreOffice.
// They check the writers against readers that share none of their code.

#include <QFileInfo>
#include <QProcess>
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
