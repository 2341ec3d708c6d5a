// The main window's side of "На объекте" and of the device directions it needs.
#include "main/UMain.h"

#include "db/Connection.h"
#include "muster/UDeviceDirections.h"
#include "muster/UMuster.h"

#include <QAction>

QAction *TFMain::createMusterCommand()
{
    // The action starts disabled, then follows the connection through afterConnect and
    // afterDisconnect. Using the action as the context object drops both connections if the action
    // is destroyed.
    dxBarButMuster = new QAction(QStringLiteral("На объекте"), this);
    dxBarButMuster->setObjectName(QStringLiteral("dxBarButMuster"));
    dxBarButMuster->setToolTip(QStringLiteral("Кто сейчас на объекте: список для проверки при эвакуации"));
    dxBarButMuster->setEnabled(false);
    connect(dxBarButMuster, &QAction::triggered, this, &TFMain::dxBarButMusterClick);
    connect(FDConnectionKovantis, &db::Connection::afterConnect, dxBarButMuster,
            [this] { dxBarButMuster->setEnabled(true); });
    connect(FDConnectionKovantis, &db::Connection::afterDisconnect, dxBarButMuster,
            [this] { dxBarButMuster->setEnabled(false); });
    return dxBarButMuster;
}

QAction *TFMain::createDirectionsCommand()
{
    dxBarButDirections = new QAction(QStringLiteral("Направления устройств..."), this);
    dxBarButDirections->setObjectName(QStringLiteral("dxBarButDirections"));
    dxBarButDirections->setToolTip(QStringLiteral("Какие устройства ведут на объект и с объекта"));
    connect(dxBarButDirections, &QAction::triggered, this, &TFMain::dxBarButDirectionsClick);
    return dxBarButDirections;
}

void TFMain::dxBarButMusterClick()
{
    // Guards a direct call while the action is disabled, which is the case while the connection is
    // closed.
    if (!dxBarButMuster->isEnabled())
        return;
    // The window is created on the first click and then reused. Its export and directions requests
    // are routed back to GridExportLinks and dxBarButDirectionsClick.
    if (!FMuster) {
        FMuster = new TFMuster(
            *FDConnectionKovantis,
            [this](quint8 kind, const reports::TableSource &table) { GridExportLinks(kind, table); },
            [this] { dxBarButDirectionsClick(); }, this);
    }
    FMuster->show();
    FMuster->raise();
    FMuster->activateWindow();
    FMuster->Open_Form();
}

void TFMain::dxBarButDirectionsClick()
{
    // The dialog is owned by the muster window when that window is active, so it opens over it;
    // otherwise it is owned by the main window.
    QWidget *owner = FMuster && FMuster->isActiveWindow() ? static_cast<QWidget *>(FMuster) : this;
    TFDeviceDirections dialog(owner);
    // The muster list is refreshed only if the dialog opened, was accepted, and a muster window
    // exists.
    if (dialog.Open_Form(*FDConnectionKovantis) && dialog.exec() == QDialog::Accepted && FMuster)
        FMuster->cxButRefreshClick();
}
