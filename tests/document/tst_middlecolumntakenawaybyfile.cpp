// A column taken away from the middle of a transform's input by a file without it, for every kind:
// saved before the items run again and after, reopened, and back (support/columntakenaway.h).

#include "support/columntakenaway.h"
#include "support/scratchsettings.h"

#include <QtTest>

class TstMiddleColumnTakenAwayByFile : public QObject
{
    Q_OBJECT

private slots:
    void middleColumnTakenAway_data()
    {
        addColumnTakenAwayRows(TakenFrom::Middle, Narrowed::InputFile);
    }
    void middleColumnTakenAway() { checkColumnTakenAway(); }

private:
    ScratchSettings m_settings;
};

QTEST_MAIN(TstMiddleColumnTakenAwayByFile)
#include "tst_middlecolumntakenawaybyfile.moc"
