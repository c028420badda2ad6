// A column taken away from the middle of a transform's input by an edit of the Remove Cols above,
// for every kind: saved before the items run again and after, reopened, and back
// (support/columntakenaway.h).

#include "support/columntakenaway.h"
#include "support/scratchsettings.h"

#include <QtTest>

class TstMiddleColumnTakenAwayByEdit : public QObject
{
    Q_OBJECT

private slots:
    void middleColumnTakenAway_data()
    {
        addColumnTakenAwayRows(TakenFrom::Middle, Narrowed::UpstreamEdit);
    }
    void middleColumnTakenAway() { checkColumnTakenAway(); }

private:
    ScratchSettings m_settings;
};

QTEST_MAIN(TstMiddleColumnTakenAwayByEdit)
#include "tst_middlecolumntakenawaybyedit.moc"
