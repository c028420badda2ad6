#pragma once

// Small ".transform" documents for the batch and command-line tests: file, folder and pasted
// inputs, outputs and charts with aliases, written as text and loaded into a scene.

#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "graph/graphscene.h"
#include "graph/node.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QUrl>

struct TestItem {
    enum Kind { File, Folder, Pasted, Output, Chart };
    Kind kind = File;
    int id = 1;
    QString alias;
    // File and output path, folder of a folder input, chart file.
    QString path;
    // Output write mode; a chart writes its file when not 0. Folder inputs: the wildcard is
    // `match`.
    int mode = 1;
    QString match = QStringLiteral("*.csv");
};
// Declared here once: test data tables hold lists of items.
Q_DECLARE_METATYPE(TestItem)

// Connections (start id, end id) of a test document.
using TestLinks = QList<QPair<int, int>>;

inline QString testEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The document text of the items and connections (start id, end id).
inline QString testDocumentText(const QList<TestItem> &items,
                                const QList<QPair<int, int>> &connections)
{
    QString inputs, outputs, charts, links;
    int y = 0;
    for (const TestItem &item : items) {
        // One arg() pass per element: percent-encoded texts hold "%2F" and the like.
        const QString id = QString::number(item.id);
        const QString pos = QStringLiteral("pos_v12=\"%1&#31;%2\"")
                                .arg(item.kind >= TestItem::Output ? 300 : 0)
                                .arg(y += 100);
        const QString path = testEncoded(item.path);
        const QString alias = testEncoded(item.alias);
        switch (item.kind) {
        case TestItem::File:
            inputs += QStringLiteral("<input medium=\"0\" id=\"%1\" header=\"1\" path=\"%2\" "
                                     "file_type=\"0\" alias=\"%3\" delimiter=\"1\" %4/>\n")
                          .arg(id, path, alias, pos);
            break;
        case TestItem::Folder:
            inputs += QStringLiteral("<input medium=\"2\" id=\"%1\" header=\"1\" file_type=\"0\" "
                                     "multi_file_folder=\"%2\" multi_file_match=\"%3\" "
                                     "alias=\"%4\" delimiter=\"1\" %5/>\n")
                          .arg(id, path, testEncoded(item.match), alias, pos);
            break;
        case TestItem::Pasted:
            inputs += QStringLiteral("<input medium=\"1\" id=\"%1\" header=\"1\" text=\"%2\" "
                                     "file_type=\"0\" alias=\"%3\" delimiter=\"1\" %4/>\n")
                          .arg(id, testEncoded(QStringLiteral("a,b\n1,2\n")), alias, pos);
            break;
        case TestItem::Output:
            outputs += QStringLiteral("<output id=\"%1\" path=\"%2\" file_type=\"0\" alias=\"%3\" "
                                      "enable_output=\"%4\" delimiter=\"1\" %5/>\n")
                           .arg(id, path, alias, QString::number(item.mode), pos);
            break;
        case TestItem::Chart:
            charts += QStringLiteral("<chart id=\"%1\" chart_type=\"1\" write_file=\"%2\" "
                                     "path=\"%3\" alias=\"%4\" %5/>\n")
                          .arg(id, item.mode != 0 ? QStringLiteral("1") : QStringLiteral("0"), path,
                               alias, pos);
            break;
        }
    }
    for (const auto &link : connections) {
        links += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>\n")
                     .arg(link.first)
                     .arg(link.second);
    }
    return QStringLiteral("<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/>"
                          "<auto_run_on value=\"0\"/></meta>\n<inputs>\n%1</inputs>\n"
                          "<transforms/>\n<outputs>\n%2</outputs>\n<charts>\n%3</charts>\n"
                          "<notes/>\n<connections>\n%4</connections>\n</root>\n")
        .arg(inputs, outputs, charts, links);
}

// Writes the document to path; false when it could not be written.
inline bool writeTestDocument(const QString &path, const QList<TestItem> &items,
                              const QList<QPair<int, int>> &connections)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(testDocumentText(items, connections).toUtf8()) > 0;
}

// The reader names every item without an alias; items meant to have none get it cleared.
inline void clearEmptyAliases(const QList<TestItem> &items, GraphScene *scene)
{
    for (const TestItem &item : items) {
        if (item.alias.isEmpty()) {
            if (Node *node = scene->nodeById(item.id))
                node->setAlias(QString());
        }
    }
}

// Loads the document at path into the scene; the error text on failure, else empty.
inline QString loadTestDocument(const QString &path, GraphScene *scene,
                                BatchSettings *batch = nullptr)
{
    QString notes, error, messages, locale;
    bool autoRun = false, newer = false, moved = false;
    BatchSettings local;
    if (!loadDocument(path, scene, notes, batch ? *batch : local, autoRun, error, messages, newer,
                      locale, moved))
        return error.isEmpty() ? QStringLiteral("load failed") : error;
    return QString();
}
