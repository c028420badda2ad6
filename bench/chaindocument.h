#pragma once

// The ".transform" document of one chain: an input reading `inputPath`, `count` Sort
// transforms without sort columns (they change nothing) and an output writing `outputPath`,
// each item connected to the next. Shared by the load, run and undo-step benchmarks. With
// `stacked` every item stands at one position (the canvas's worst case for its item index).
// Also the benchmarks' one way of loading a document into a scene.

#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "graph/graphscene.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdio>

// With `filterTerm` set, each transform is a Filter with that one term (the document text of
// its "Columns" option) instead of a Sort that changes nothing.
inline QByteArray chainDocument(int count, const QString &inputPath, const QString &outputPath,
                                bool stacked = false, const QString &filterTerm = QString())
{
    const auto encoded = [](const QString &text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    // Numbers and paths go in through one arg() call each: a percent-encoded path holds
    // "%2F", which a later arg() call would take for a place marker.
    QString text = QStringLiteral("<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/>"
                                  "</meta>\n<inputs>\n");
    text += QStringLiteral("<input id=\"1\" medium=\"0\" header=\"1\" file_type=\"0\" "
                           "delimiter=\"1\" path=\"%1\" alias=\"sales\" pos_v12=\"0&#31;0\"/>\n")
                .arg(encoded(inputPath));
    text += QStringLiteral("</inputs>\n<transforms>\n");
    // The term's fields are separated by control characters, written as they are (as the
    // program writes them), after the place markers are filled.
    const QString filterEnd = QStringLiteral("<parameters><parameter type=\"3\" name=\"Columns\" "
                                             "value=\"") +
                              filterTerm.toHtmlEscaped() +
                              QStringLiteral("\"/></parameters></transform>\n");
    for (int i = 0; i < count; ++i) {
        const QString position = QString::number(stacked ? 0 : (i + 1) * 150);
        if (filterTerm.isEmpty()) {
            text += QStringLiteral("<transform id=\"%1\" name=\"Sort\" pos_v12=\"%2&#31;0\"/>\n")
                        .arg(QString::number(i + 2), position);
        } else {
            text += QStringLiteral("<transform id=\"%1\" name=\"Filter\" pos_v12=\"%2&#31;0\">")
                        .arg(QString::number(i + 2), position) +
                    filterEnd;
        }
    }
    text += QStringLiteral("</transforms>\n<outputs>\n");
    text += QStringLiteral("<output id=\"%1\" file_type=\"0\" delimiter=\"1\" path=\"%2\" "
                           "alias=\"out\" write_mode=\"0\" pos_v12=\"%3&#31;0\"/>\n")
                .arg(QString::number(count + 2), encoded(outputPath),
                     QString::number(stacked ? 0 : (count + 1) * 150));
    text += QStringLiteral("</outputs>\n<connections>\n");
    for (int id = 1; id <= count + 1; ++id) {
        text += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>\n").arg(id).arg(id + 1);
    }
    text += QStringLiteral("</connections>\n</root>\n");
    return text.toUtf8();
}

// Loads the document into the scene; false, with the reason on standard error, when it fails.
inline bool loadBenchDocument(const QString &document, GraphScene &scene)
{
    QString notes;
    BatchSettings batch;
    bool autoRunOn = false;
    QString error;
    QString messages;
    bool newer = false;
    QString locale;
    bool moved = false;
    if (!loadDocument(document, &scene, notes, batch, autoRunOn, error, messages, newer, locale,
                      moved)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    return true;
}
