#include "main/UMain.h"
#include "app/VelmoraApplication.h"
#include "db/UConnectBD.h"

int main(int argc, char **argv)
{
    VelmoraApplication application(argc, argv);

    TFMain mainWindow;
    // The connection dialog exists from the start, hidden, filled from the settings file.
    FConnectBD = new TFConnectBD(*mainWindow.FDConnectionKovantis, &mainWindow);
    mainWindow.show();
    return VelmoraApplication::exec();
}
