#pragma once

#include <QApplication>

// The application object: no exception crosses the event loop. What no action caught is shown,
// a database error in the database error dialog, anything else in the standard error message.
class VelmoraApplication : public QApplication
{
    Q_OBJECT
public:
    VelmoraApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an error that reached the top: the database dialog or the standard message.
    static void showUncaught(const std::exception &e);
};
