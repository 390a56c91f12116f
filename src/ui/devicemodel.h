#pragma once

#include "deviceentry.h"

#include <QList>

class QStandardItemModel;

// The entries both device lists share: each device's name, with its id as item data, in the
// library's order.
void fillDeviceModel(QStandardItemModel &model, const QList<DeviceEntry> &devices);
