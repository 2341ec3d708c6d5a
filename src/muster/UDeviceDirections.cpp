/*
 * Implements the dialog where the operator sets a direction for each named device. Open_Form loads
 * the devices behind a wait text. It then fills one grid row for each device, with its name and a
 * combo box preset to the stored or proposed direction. cxButOKClick reads every combo back by row
 * and writes them all in one call. m_devices and the grid rows share one index, so Open_Form must
 * run before the dialog is shown; otherwise the grid is empty and OK stores nothing.
 */
#include "muster/UDeviceDirections.h"

#include "app/Named.h"
#include "app/WaitText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using app::named;

namespace {

const QString kTitle = QStringLiteral("Направления устройств");
// Column 0 holds the device's name item, this column its combo box widget.
constexpr int kDirectionColumn = 1;

} // namespace

TFDeviceDirections::TFDeviceDirections(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FDeviceDirections"));
    setWindowTitle(kTitle);
    resize(560, 520);
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(QStringLiteral("Укажите, какие устройства ведут на объект и с объекта. "
                                           "По ним составляется список «На объекте»."),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    cxGridDevices = named(new QTableWidget(0, 2, this), "cxGridDevices");
    cxGridDevices->setAccessibleName(kTitle);
    cxGridDevices->setHorizontalHeaderLabels({QStringLiteral("Устройство"), QStringLiteral("Направление")});
    cxGridDevices->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    cxGridDevices->horizontalHeader()->setSectionResizeMode(kDirectionColumn, QHeaderView::ResizeToContents);
    cxGridDevices->verticalHeader()->hide();
    // Cells are not edited in place; directions change only through the combo boxes.
    cxGridDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(cxGridDevices, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cxButOK = named(new QPushButton(QStringLiteral("ОК"), this), "cxButOK");
    cxButCancel = named(new QPushButton(QStringLiteral("Отмена"), this), "cxButCancel");
    cxButOK->setDefault(true);
    buttons->addWidget(cxButOK);
    buttons->addWidget(cxButCancel);
    layout->addLayout(buttons);
    connect(cxButOK, &QPushButton::clicked, this, &TFDeviceDirections::cxButOKClick);
    connect(cxButCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFDeviceDirections::Open_Form(db::Connection &connection)
{
    QList<muster::NamedDevice> devices;
    // The query runs inside runAction; when it fails, the grid keeps its earlier rows and the
    // caller gets false.
    if (!app::runAction(this, kTitle, QStringLiteral("Ждите, выполняется запрос..."),
                        [&] { devices = muster::loadNamedDevices(connection); }))
        return false;
    // Assigned only after success, so the rows and m_devices come from the same list.
    m_devices = devices;
    const muster::DeviceDirections stored = muster::DeviceDirections::read();
    cxGridDevices->setRowCount(int(m_devices.size()));
    for (int row = 0; row < m_devices.size(); ++row) {
        const muster::NamedDevice &device = m_devices[row];
        auto *name = new QTableWidgetItem(device.name);
        // The id goes in the tooltip, since the rows show only names and two devices can share
        // one.
        name->setToolTip(device.id);
        cxGridDevices->setItem(row, 0, name);
        auto *direction = new QComboBox(cxGridDevices);
        direction->setAccessibleName(QStringLiteral("Направление: %1").arg(device.name));
        for (const muster::Direction d : {muster::Direction::Entry, muster::Direction::Exit, muster::Direction::Inside})
            direction->addItem(muster::directionText(d), int(d));
        // shown gives the stored choice, or else the proposal: a new device named "Выход 2" starts
        // at Выход.
        direction->setCurrentIndex(direction->findData(int(stored.shown(device))));
        cxGridDevices->setCellWidget(row, kDirectionColumn, direction);
    }
    return true;
}

void TFDeviceDirections::cxButOKClick()
{
    QList<std::pair<QString, muster::Direction>> choices;
    for (int row = 0; row < m_devices.size(); ++row) {
        const auto *direction = qobject_cast<const QComboBox *>(cxGridDevices->cellWidget(row, kDirectionColumn));
        // Every row is written, including rows left at the proposal, so after OK each listed
        // device has a stored choice.
        choices.append({m_devices[row].id, muster::Direction(direction->currentData().toInt())});
    }
    // If writing fails, the dialog stays open with the choices as they are.
    if (!app::runAction(this, kTitle, QString(), [&] { muster::DeviceDirections::write(choices); }))
        return;
    accept();
}
