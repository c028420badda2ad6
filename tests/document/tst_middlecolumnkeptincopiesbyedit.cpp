// A column taken away from the middle of a transform's input by an edit of the Remove Cols above
// stays the option's in the session's copies of the scene (support/columntakenaway.h).

#include "support/columntakenaway.h"
#include "support/scratchsettings.h"

#include <QtTest>

class TstMiddleColumnKeptInCopiesByEdit : public QObject
{
    Q_OBJECT

private slots:
    void middleColumnKeptInSessionCopies_data()
    {
        addColumnKeptInSessionCopiesRows(TakenFrom::Middle, Narrowed::UpstreamEdit);
    }
    void middleColumnKeptInSessionCopies() { checkColumnKeptInSessionCopies(); }

private:
    ScratchSettings m_settings;
};

QTEST_MAIN(TstMiddleColumnKeptInCopiesByEdit)
#include "tst_middlecolumnkeptincopiesbyedit.moc"
