#pragma once

class ResultTable;
struct TickPhases;
struct TickRecord;

// Section 1: when the tickers ticked.
void addTickRows(ResultTable &table, const TickRecord &record, const TickPhases &phases,
                 int tickSeconds);
