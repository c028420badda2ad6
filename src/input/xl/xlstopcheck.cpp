/*
 * Gathers the work told to add() and reached() in one byte count, which ask() sets back to zero;
 * once the progress function answers false, it is not asked again.
 */
#include "input/xl/xlstopcheck.h"

#include <utility>

XlStopCheck::XlStopCheck(ProgressCallback progress) : m_progress(std::move(progress)) {}

bool XlStopCheck::add(qint64 bytes, double fraction)
{
    if (m_stopped)
        return false;
    m_sinceAsked += bytes;
    if (m_sinceAsked < askEvery)
        return true;
    return ask(fraction);
}

bool XlStopCheck::reached(qint64 position, double fraction, int units)
{
    // A unit counts 1048576 / 4096 = 256 bytes; a position behind the furthest one adds nothing.
    const qint64 bytes = qMax<qint64>(0, position - m_position) + units * (askEvery / 4096);
    m_position = qMax(m_position, position);
    return add(bytes, fraction);
}

bool XlStopCheck::ask(double fraction)
{
    if (m_stopped)
        return false;
    m_sinceAsked = 0;
    if (m_progress && !m_progress(m_from + (m_to - m_from) * qBound(0.0, fraction, 1.0)))
        m_stopped = true;
    return !m_stopped;
}
