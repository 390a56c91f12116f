#pragma once

// Qt ends a program whose display cannot be opened with an abort, after two lines of its own
// that suggest reinstalling it. Installed before the application object, this holds back what Qt
// says while the display is being opened and, if it cannot be, says plainly what is wrong and
// ends with exit status 1 instead.
void explainUnopenableDisplay();

// The same, but a display that cannot be opened ends the program with `status` and no word: for
// a window shown only when there is a display to show it on.
void endQuietlyWithoutDisplay(int status);

// Once the application object exists: the display is open, and what Qt said while opening it is
// passed on.
void displayOpened();
