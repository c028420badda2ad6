#include "output/textwriteframe.h"

#include "graph/node.h"
#include "output/delimitedwriter.h"

#include <QTextCodec>
#include <QTextStream>

bool beginTextWrite(QTextStream &stream, const QString &encoding, bool byteOrderMark,
                    QString *error)
{
    QTextCodec *codec = outputCodecForName(encoding);
    if (!codec) {
        if (error)
            *error = unknownEncodingMessage(encoding);
        return false;
    }
    stream.setCodec(codec);
    stream.setGenerateByteOrderMark(byteOrderMark);
    return true;
}

bool endTextWrite(QTextStream &stream, QString *error)
{
    stream.flush();
    if (stream.status() != QTextStream::Ok) {
        if (error)
            *error = QStringLiteral("Write error");
        return false;
    }
    return true;
}

void reportRowProgress(Node *item, int r, int rows)
{
    if (item)
        item->reportProgress(r, rows, 1000, 0.0, 1.0);
}
