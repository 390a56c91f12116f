#pragma once

class ResultTable;
struct TickPhases;
struct TickRecord;

// Section 2: what the channels switched, as the timing device library saw it.
void addSwitchRows(ResultTable &table, const TickRecord &record, const TickPhases &phases);
