#include "devicemodel.h"

#include <QStandardItemModel>

void fillDeviceModel(QStandardItemModel &model, const QList<DeviceEntry> &devices)
{
    QList<QStandardItem *> items;
    items.reserve(devices.size());
    for (const DeviceEntry &device : devices) {
        auto *item = new QStandardItem(device.name); // owned by the model once appended
        item->setData(device.id, Qt::UserRole);
        items.append(item);
    }
    model.invisibleRootItem()->appendRows(items);
}
