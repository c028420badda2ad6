// A column taken away from the left of a transform's input by a file without it, for every kind:
// saved before the items run again and after, reopened, and back (support/columntakenaway.h).

#include "support/columntakenaway.h"
#include "support/scratchsettings.h"

#include <QtTest>

class TstColumnTakenAwayByFile : public QObject
{
    Q_OBJECT

private slots:
    void leftColumnTakenAway_data()
    {
        addColumnTakenAwayRows(TakenFrom::Left, Narrowed::InputFile);
    }
    void leftColumnTakenAway() { checkColumnTakenAway(); }

private:
    ScratchSettings m_settings;
};

QTEST_MAIN(TstColumnTakenAwayByFile)
#include "tst_columntakenawaybyfile.moc"
