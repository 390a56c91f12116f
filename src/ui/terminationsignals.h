#pragma once

class QWidget;

// Makes SIGTERM, SIGINT and SIGHUP (shutdown, Ctrl-C, logout) close the window as its close
// button does, so the settings are saved and the devices switched off. Does nothing on Windows.
void closeOnTerminationSignals(QWidget &window);
