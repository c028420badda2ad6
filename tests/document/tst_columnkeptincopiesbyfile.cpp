// A column taken away from the left of a transform's input by a file without it stays the
// option's in the session's copies of the scene (support/columntakenaway.h).

#include "support/columntakenaway.h"
#include "support/scratchsettings.h"

#include <QtTest>

class TstColumnKeptInCopiesByFile : public QObject
{
    Q_OBJECT

private slots:
    void leftColumnKeptInSessionCopies_data()
    {
        addColumnKeptInSessionCopiesRows(TakenFrom::Left, Narrowed::InputFile);
    }
    void leftColumnKeptInSessionCopies() { checkColumnKeptInSessionCopies(); }

private:
    ScratchSettings m_settings;
};

QTEST_MAIN(TstColumnKeptInCopiesByFile)
#include "tst_columnkeptincopiesbyfile.moc"
