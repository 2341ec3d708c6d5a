/*
 * Runs velmora-tdsd as a child process for a test. start() launches it with port 0 and takes the
 * port from its first output line. stop() closes its standard input and waits for it to end,
 * killing it after a timeout. The server name and connection string are built from that port and
 * the options. command() writes lines to the server's input, and requestsReceived() counts request
 * records in the capture file named among the extra arguments.
 */
#include "support/TdsServer.h"

#include "db/ConnectionString.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

namespace {

constexpr int kStartMilliseconds = 20000;
constexpr int kStopMilliseconds = 10000;

} // namespace

QString tdsServerExecutable()
{
    return QStringLiteral(VELMORA_TDSD);
}

TdsServer::TdsServer(const Options &options)
    : m_options(options)
{
}

TdsServer::~TdsServer()
{
    stop();
}

bool TdsServer::start(QString *error)
{
    // Every failure records its reason when the caller asked for one, and never leaves a
    // half-started process running.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kStopMilliseconds);
        }
        return false;
    };
    // Port 0 leaves the choice of a free port to the server, which reports it on its listening
    // line.
    QStringList arguments{QStringLiteral("--database"), m_options.databaseFile,
                          QStringLiteral("--login"),    m_options.login,
                          QStringLiteral("--password"), m_options.password,
                          QStringLiteral("--db-name"),  m_options.databaseName,
                          QStringLiteral("--port"),     QStringLiteral("0")};
    arguments << m_options.extraArguments;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(tdsServerExecutable(), arguments);
    if (!m_process.waitForStarted(kStartMilliseconds))
        return fail(QStringLiteral("velmora-tdsd did not start: %1").arg(m_process.errorString()));

    static const QRegularExpression listening(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)\\s*$"));
    const QDeadlineTimer deadline(kStartMilliseconds);
    // Polls in 100 ms steps until a whole line is ready. It gives up when the process ends or 20
    // seconds pass, and then standard error becomes the reason.
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            return fail(QStringLiteral("velmora-tdsd did not start listening: %1")
                            .arg(QString::fromLocal8Bit(m_process.readAllStandardError())));
        m_process.waitForReadyRead(100);
    }
    const QString line = QString::fromUtf8(m_process.readLine());
    const QRegularExpressionMatch match = listening.match(line);
    if (!match.hasMatch())
        return fail(QStringLiteral("velmora-tdsd said \"%1\" instead of its port").arg(line.trimmed()));
    m_port = match.captured(1).toInt();
    return true;
}

int TdsServer::stop()
{
    // m_port is nonzero only after a successful start. A server that never started, or that exited
    // abnormally, therefore gives -1; one stopped earlier gives its exit code again.
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit && m_port ? m_process.exitCode() : -1;
    // End of input asks the server to finish; it is killed only after ten seconds without exiting.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kStopMilliseconds)) {
        m_process.kill();
        m_process.waitForFinished(kStopMilliseconds);
        return -1;
    }
    // Kept in m_errors, so errorOutput() still has it after the process is gone.
    m_errors += m_process.readAllStandardError();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

bool TdsServer::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QString TdsServer::serverName() const
{
    return QStringLiteral("127.0.0.1,%1").arg(m_port);
}

QString TdsServer::connectionString() const
{
    db::ConnectionParams params;
    params.server = serverName();
    params.database = m_options.databaseName;
    params.userName = m_options.login;
    params.password = m_options.password;
    params.driverId = QStringLiteral("MSSQL");
    return db::buildConnectionString(params);
}

int TdsServer::requestsReceived() const
{
    const QStringList &arguments = m_options.extraArguments;
    // The capture path is the argument after --capture. Without the option, or with it last, there
    // is no file, and the result is -1.
    const qsizetype option = arguments.indexOf(QStringLiteral("--capture"));
    if (option < 0 || option + 1 >= arguments.size())
        return -1;
    QFile capture(arguments[option + 1]);
    // A capture file that does not exist yet counts as no requests: 0, not -1.
    if (!capture.open(QIODevice::ReadOnly))
        return 0;
    // A request's record starts "[spid] SQLBatch: ..." or "[spid] RPC ..."; its further lines are indented.
    int requests = 0;
    for (const QByteArray &line : capture.readAll().split('\n')) {
        const qsizetype close = line.indexOf("] ");
        // A line counts when it opens with '[' and the text after the first "] " begins with
        // SQLBatch or RPC. Indented continuation lines fail the first test.
        if (line.startsWith('[') && close > 0
            && (line.mid(close + 2).startsWith("SQLBatch") || line.mid(close + 2).startsWith("RPC")))
            ++requests;
    }
    return requests;
}

void TdsServer::command(const QString &line)
{
    // Blocks for up to ten seconds, so the line reaches the server before the requests that
    // follow.
    m_process.write(line.toUtf8() + '\n');
    m_process.waitForBytesWritten(kStopMilliseconds);
}

QString TdsServer::errorOutput()
{
    m_errors += m_process.readAllStandardError();
    return QString::fromLocal8Bit(m_errors);
}
