#pragma once

// Qt ends a program whose display cannot be opened with an abort and a text that suggests
// reinstalling it. Installed before the application object, this says plainly what is wrong
// and ends with exit status 1 instead.
void explainUnopenableDisplay();
