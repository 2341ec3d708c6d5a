#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// velmora-tdsd serving an ACS database file for the duration of a test: started on a free port of
// 127.0.0.1, stopped (standard input closed, then waited for) on destruction.
class TdsServer
{
public:
    struct Options
    {
        QString databaseFile;
        QString login = QStringLiteral("velmora");
        QString password = QStringLiteral("Пароль-1");
        QString databaseName = QStringLiteral("KovantisDB");
        QStringList extraArguments; // faults, --capture FILE, ...
    };

    explicit TdsServer(const Options &options);
    ~TdsServer();

    TdsServer(const TdsServer &) = delete;
    TdsServer &operator=(const TdsServer &) = delete;

    // Starts the server and waits for its "listening on" line; false with the reason otherwise.
    bool start(QString *error = nullptr);
    // Closes the server's standard input and waits for it to end; its exit code, or -1 when it
    // had to be killed or did not run.
    int stop();
    bool isRunning() const;

    int port() const { return m_port; }
    const Options &options() const { return m_options; }
    // "127.0.0.1,PORT", the server name as an operator writes it.
    QString serverName() const;
    // The program's connection string for this server: Driver MSSQL, the options' login and password.
    QString connectionString() const;
    // Requests (SQL batches and procedure calls) the server has logged in its --capture file so far,
    // every connection together: the round trips of the SQL Server path. -1 without a capture file.
    int requestsReceived() const;
    // Sends a line to the server's standard input (fault options for requests that follow).
    void command(const QString &line);
    // What the server wrote to its standard error so far.
    QString errorOutput();

private:
    Options m_options;
    QProcess m_process;
    int m_port = 0;
    QByteArray m_errors;
};

// The path of the velmora-tdsd executable the tests were built with.
QString tdsServerExecutable();
