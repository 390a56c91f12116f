#pragma once

#include <QString>

#include <optional>

class ResultTable;
struct BrokerRecord;
struct TickPhases;

// Section 3: the ON command on a local broker.
void addBrokerRows(ResultTable &table, const BrokerRecord &record, const TickPhases &phases);
// The same section when it could not be measured.
void addBrokerFailureRows(ResultTable &table, const QString &failure);
