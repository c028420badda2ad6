#pragma once

// Hears a stop during a long step of the workbook layer (a table read or written, a stream
// laid out, a file read or written) without asking at every unit of work: the work done is
// counted, and the progress function is asked once a megabyte of it was counted since it last
// asked, so that a stop is answered within a small part of a second however large the
// workbook is.

#include "data/progresscallback.h"

#include <QtGlobal>

class XlStopCheck
{
public:
    // An empty function never stops the work.
    explicit XlStopCheck(ProgressCallback progress = {});

    // Counts `bytes` of work; asks the progress function, with `fraction` (0 to 1) of the whole
    // done, once a megabyte was counted since it last asked. False from the first false answer
    // on.
    bool add(qint64 bytes, double fraction);
    // Asks the progress function at once (a step's end); false as add() gives it.
    bool ask(double fraction);
    // A scan through a part: counts the bytes from where it last reached to `position` (its
    // offset in the part, which only grows), and each of `units` (an element, a row) as a
    // 4096th of a megabyte, so that a stop is heard soon among units of any size; false as
    // add() gives it.
    bool reached(qint64 position, double fraction, int units = 0);
    bool stopped() const { return m_stopped; }
    // The share of the whole that the fractions of the steps after this one stand for: a
    // fraction f is told as from + (to - from) * f.
    void setSpan(double from, double to)
    {
        m_from = from;
        m_to = to;
    }
    // The part of the current span from `from` to `to` (0 to 1 of it) as the span of the steps
    // after this one.
    void narrowSpan(double from, double to)
    {
        const double width = m_to - m_from;
        setSpan(m_from + width * from, m_from + width * to);
    }
    double spanFrom() const { return m_from; }
    double spanTo() const { return m_to; }

    static constexpr qint64 askEvery = qint64(1) << 20;

private:
    ProgressCallback m_progress;
    qint64 m_sinceAsked = 0;
    qint64 m_position = 0;
    bool m_stopped = false;
    double m_from = 0.0;
    double m_to = 1.0;
};

// The check of a step that may be given none: a null check never stops the work.
inline bool xlKeepGoing(XlStopCheck *check, qint64 bytes, double fraction)
{
    return !check || check->add(bytes, fraction);
}
