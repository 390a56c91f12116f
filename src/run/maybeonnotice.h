#pragma once

#include <QStringList>

// What the front end is told when a device may have been left on, and when that is over: once
// per change, as problems are; the log has the details. Two causes are told apart: the library
// refused a switch-off, or it says itself that an off has not got through.
class MayBeOnNotice
{
public:
    // The lines to tell now, for what is true now; none when nothing changed since last told.
    QStringList update(bool offRefused, bool libraryMayBeOn);

private:
    bool m_toldOffRefused = false;
    bool m_toldLibraryMayBeOn = false;
};
