// A column taken away from the middle of a transform's input, for every kind: saved before the
// items run again and after, reopened, and back (support/columntakenaway.h).

#include "support/columntakenaway.h"
#include "support/scratchsettings.h"

#include <QtTest>

class TstMiddleColumnTakenAway : public QObject
{
    Q_OBJECT

private slots:
    void middleColumnTakenAway_data() { addColumnTakenAwayRows(TakenFrom::Middle); }
    void middleColumnTakenAway() { checkColumnTakenAway(); }

private:
    ScratchSettings m_settings;
};

QTEST_MAIN(TstMiddleColumnTakenAway)
#include "tst_middlecolumntakenaway.moc"
