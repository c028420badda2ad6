// A column taken away from the middle of a transform's input by a file without it stays the
// option's in the session's copies of the scene (support/columntakenaway.h).

#include "support/columntakenaway.h"
#include "support/scratchsettings.h"

#include <QtTest>

class TstMiddleColumnKeptInCopiesByFile : public QObject
{
    Q_OBJECT

private slots:
    void middleColumnKeptInSessionCopies_data()
    {
        addColumnKeptInSessionCopiesRows(TakenFrom::Middle, Narrowed::InputFile);
    }
    void middleColumnKeptInSessionCopies() { checkColumnKeptInSessionCopies(); }

private:
    ScratchSettings m_settings;
};

QTEST_MAIN(TstMiddleColumnKeptInCopiesByFile)
#include "tst_middlecolumnkeptincopiesbyfile.moc"
