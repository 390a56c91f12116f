#pragma once

class ResultTable;
struct RestoreCheck;
struct StartupResults;

// Section 3: start-up time and footprint.
void addStartupRows(ResultTable &table, const StartupResults &startup, const RestoreCheck &restore);
