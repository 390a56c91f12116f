#pragma once

class ResultTable;
struct RestResults;

// Section 4: what the program uses while it only ticks.
void addRestRows(ResultTable &table, const RestResults &rest);
