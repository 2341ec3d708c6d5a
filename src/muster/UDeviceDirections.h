#pragma once

#include "muster/DeviceDirections.h"

#include <QDialog>

class QTableWidget;
class QPushButton;

namespace db {
class Connection;
}

// "Направления устройств": the named devices of the log, each with its direction, the stored one or
// the one its name proposes. "ОК" keeps every row's direction in the settings file; Escape and
// "Отмена" close without saving.
class TFDeviceDirections : public QDialog
{
    Q_OBJECT
public:
    explicit TFDeviceDirections(QWidget *parent = nullptr);

    // Reads the devices; false (after the error's box) when they could not be read.
    bool Open_Form(db::Connection &connection);

    QTableWidget *cxGridDevices = nullptr;
    QPushButton *cxButOK = nullptr;
    QPushButton *cxButCancel = nullptr;

public Q_SLOTS:
    void cxButOKClick();

private:
    QList<muster::NamedDevice> m_devices;
};
