// velmora-tdsd: a SQL Server stand-in serving an ACS database file over TDS 7.4, for tests.
#include "Server.h"
#include "ServerOptions.h"
#include "TdsCollation.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <QCoreApplication>
#include <unistd.h>

namespace {

// Read and write ends of the pipe the signal handler writes to; the read end is handed to
// server.run, and -1 marks it as not yet opened.
int stopPipe[2] = {-1, -1};

void requestStop(int)
{
    const char byte = 1;
    // The handler does only a one-byte write, a call allowed inside a signal handler; the write
    // end is non-blocking, so a full pipe drops the byte instead of blocking, and the result is
    // ignored.
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

void installStopHandlers()
{
    // O_CLOEXEC keeps the pipe out of child processes; without the pipe there is no way to stop,
    // so the process exits with 1.
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("velmora-tdsd: pipe");
        std::exit(1);
    }
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A client that goes away must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    // Drops the program name so the parser sees only options.
    arguments.removeFirst();
    const tdsd::ParsedCommandLine parsed = tdsd::parseCommandLine(arguments);
    if (parsed.outcome == tdsd::ParsedCommandLine::Outcome::Help) {
        std::fputs(qPrintable(tdsd::commandLineHelp()), stdout);
        return 0;
    }
    // Exit codes: 0 for help, 2 for a bad command line, 1 when listening fails.
    if (parsed.outcome == tdsd::ParsedCommandLine::Outcome::Error) {
        std::fprintf(stderr, "velmora-tdsd: %s\n", qPrintable(parsed.error));
        return 2;
    }
    // Handlers go in before the server starts, so an early SIGTERM or SIGINT leaves its byte in
    // the pipe whose read end run receives.
    installStopHandlers();
    tdsd::setDefaultCollation(parsed.options.collation);
    tdsd::Server server(parsed.options);
    QString error;
    if (!server.listen(&error)) {
        std::fprintf(stderr, "velmora-tdsd: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", server.port());
    // The flush sends the line at once even when stdout is a pipe and so fully buffered.
    std::fflush(stdout);
    server.run(stopPipe[0]);
    return 0;
}
