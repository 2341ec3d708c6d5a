// velmora-acsdemo: writes a realistic demo Kovantis ACS database for Velmora's SQLite mode.

#include "Generator.h"
#include "Options.h"

#include <cstdio>
#include <exception>
#include <QElapsedTimer>
#include <QGuiApplication>

// Option errors exit with 2 and failures during generation with 1, and in both cases the message
// goes to stderr.
int main(int argc, char *argv[])
{
    // Portraits are drawn with QPainter, which needs a GUI application but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    // The current date is passed in, so the option parser does not read the clock itself.
    const auto parsed = acsdemo::parseOptions(QGuiApplication::arguments(), QDate::currentDate());
    if (parsed.help) {
        std::fputs(qPrintable(acsdemo::Options::usage()), stdout);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "velmora-acsdemo: %s\n%s", qPrintable(parsed.error),
                     qPrintable(acsdemo::Options::usage()));
        return 2;
    }
    const acsdemo::Options &options = *parsed.options;
    try {
        QElapsedTimer timer;
        timer.start();
        const acsdemo::Summary summary = acsdemo::generate(options);
        // The first day shown is until.addDays(1 - days), so both ends are included: with 30 days,
        // the range starts 29 days before until.
        std::printf("velmora-acsdemo: wrote %s: %lld employees, %lld events, %s to %s, in %.1f s\n",
                    qPrintable(options.out), static_cast<long long>(summary.employees),
                    static_cast<long long>(summary.events),
                    qPrintable(options.until.addDays(1 - options.days).toString(Qt::ISODate)),
                    qPrintable(options.until.toString(Qt::ISODate)), double(timer.elapsed()) / 1000.0);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "velmora-acsdemo: %s\n", e.what());
        return 1;
    }
}
