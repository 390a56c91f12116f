#pragma once

class QApplication;

// Creates the window, prepares both channels, shows the window and runs until it is closed.
// A start-up error is shown to the user and printed; the window then never opens.
int runBrisolva(QApplication &app);
