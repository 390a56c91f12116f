/*
 * Compares both causes with those of the previous call and returns a line for one that is newly
 * true, or when the last has gone.
 */
#include "maybeonnotice.h"

#include "runtexts.h"

QStringList MayBeOnNotice::update(bool offRefused, bool libraryMayBeOn)
{
    QStringList lines;
    if (offRefused && !m_toldOffRefused)
        lines << RunTexts::mayBeOnOffRefused();
    if (libraryMayBeOn && !m_toldLibraryMayBeOn)
        lines << RunTexts::mayBeOnUnconfirmed();
    // One cause ending while the other lasts gives no line.
    if (!offRefused && !libraryMayBeOn && (m_toldOffRefused || m_toldLibraryMayBeOn))
        lines << RunTexts::mayBeOnOver();
    m_toldOffRefused = offRefused;
    m_toldLibraryMayBeOn = libraryMayBeOn;
    return lines;
}
