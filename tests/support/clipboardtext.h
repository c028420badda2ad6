#pragma once

// Puts plain text on the application's clipboard, as a paste from another program would.

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QString>

inline void setClipboardText(const QString &text)
{
    auto *mime = new QMimeData;
    mime->setText(text);
    QApplication::clipboard()->setMimeData(mime);
}
