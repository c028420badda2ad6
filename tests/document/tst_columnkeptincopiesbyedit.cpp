// A column taken away from the left of a transform's input by an edit of the Remove Cols above
// stays the option's in the session's copies of the scene (support/columntakenaway.h).

#include "support/columntakenaway.h"
#include "support/scratchsettings.h"

#include <QtTest>

class TstColumnKeptInCopiesByEdit : public QObject
{
    Q_OBJECT

private slots:
    void leftColumnKeptInSessionCopies_data()
    {
        addColumnKeptInSessionCopiesRows(TakenFrom::Left, Narrowed::UpstreamEdit);
    }
    void leftColumnKeptInSessionCopies() { checkColumnKeptInSessionCopies(); }

private:
    ScratchSettings m_settings;
};

QTEST_MAIN(TstColumnKeptInCopiesByEdit)
#include "tst_columnkeptincopiesbyedit.moc"
