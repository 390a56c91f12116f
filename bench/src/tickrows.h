#pragma once

#include <QList>

class ResultTable;
struct TickPhases;
struct TickRecord;

// Section 1: when the tickers ticked, beside the wake-ups of a bare absolute timerfd.
void addTickRows(ResultTable &table, const TickRecord &record, const QList<qint64> &bareWakeUps,
                 const TickPhases &phases, int tickSeconds);
