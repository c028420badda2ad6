// A column taken away from the left of a transform's input by an edit of the Remove Cols above, for
// every kind: saved before the items run again and after, reopened, and back
// (support/columntakenaway.h).

#include "support/columntakenaway.h"
#include "support/scratchsettings.h"

#include <QtTest>

class TstColumnTakenAwayByEdit : public QObject
{
    Q_OBJECT

private slots:
    void leftColumnTakenAway_data()
    {
        addColumnTakenAwayRows(TakenFrom::Left, Narrowed::UpstreamEdit);
    }
    void leftColumnTakenAway() { checkColumnTakenAway(); }

private:
    ScratchSettings m_settings;
};

QTEST_MAIN(TstColumnTakenAwayByEdit)
#include "tst_columntakenawaybyedit.moc"
