// A document's stored options through an edit upstream that takes columns away for a while,
// for every transform kind: none of the options is lost, whether or not the document is saved
// and opened again in between.

#include "support/documentfiles.h"
#include "support/quarrowprocess.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/storedoptionsdocument.h"
#include "support/testfiles.h"

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/textutils.h"
#include "document/documentwriter.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/transformnode.h"
#include "transform/optioncheck.h"
#include "transform/parameter.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/sourceitem.h"
#include "transform/transform.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace
{

// The scene saved as `path`, opened again and run; null when it could not be.
std::unique_ptr<SceneFixture> savedAndReopened(SceneFixture &fixture, const QString &path)
{
    if (!saveDocumentFile(path, fixture.scene()))
        return nullptr;
    auto again = std::make_unique<SceneFixture>();
    if (!loadDocumentFile(path, again->scene()))
        return nullptr;
    again->runAll();
    return again;
}

} // namespace

class TstStoredOptionsNarrowed : public QObject
{
    Q_OBJECT

private slots:
    void narrowedUpstreamKept_data();
    void narrowedUpstreamKept();

private:
    ScratchSettings m_settings;
};

void TstStoredOptionsNarrowed::narrowedUpstreamKept_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<bool>("reopen");
    for (const StoredOptionsCase &c : storedOptionsCases()) {
        QTest::newRow(qPrintable(c.transform + QStringLiteral(", saved and opened again")))
            << c.transform << true;
        QTest::newRow(qPrintable(c.transform + QStringLiteral(", kept open")))
            << c.transform << false;
    }
}

void TstStoredOptionsNarrowed::narrowedUpstreamKept()
{
    // A Remove Cols above the transform is set to keep the first column only, the items run
    // (the transform warns about what it lacks), the document is saved and opened again (or
    // kept open), and the Remove Cols is set to keep every column again: the run and the
    // options saved then are the first run's.
    QFETCH(QString, transform);
    QFETCH(bool, reopen);
    const StoredOptionsCase c = storedOptionsCaseNamingColumns(transform);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const FreshDocument fresh = freshDocument(c, dir.path());
    QVERIFY(fresh.run.status >= 0);
    auto fixture = openNarrowableDocument(c, dir.path());
    QVERIFY(fixture);
    const StoredOptionsRun first = storedOptionsTransformRun(fixture->scene());
    const OptionFields firstFields = fresh.steady(
        savedOptionFields(fixture->scene(), dir.filePath(QStringLiteral("first.transform"))));
    const int width = storedOptionsItem(fixture->scene(), 1)->dataset()->columnCount();

    QVERIFY(keepStoredOptionsColumns(fixture->scene(), 1));
    fixture->runAll();
    if (reopen) {
        fixture = savedAndReopened(*fixture, dir.filePath(QStringLiteral("narrowed.transform")));
        QVERIFY(fixture);
    }
    QVERIFY(keepStoredOptionsColumns(fixture->scene(), width));
    fixture->runAll();
    const StoredOptionsRun widened = storedOptionsTransformRun(fixture->scene());
    QCOMPARE(fresh.steady(savedOptionFields(fixture->scene(),
                                            dir.filePath(QStringLiteral("widened.transform")))),
             firstFields);
    QCOMPARE(nodeStatusName(widened.status), nodeStatusName(first.status));
    QCOMPARE(comparableRows(widened.rows, fresh.reproducible),
             comparableRows(first.rows, fresh.reproducible));
}

QTEST_MAIN(TstStoredOptionsNarrowed)
#include "tst_storedoptionsnarrowed.moc"
