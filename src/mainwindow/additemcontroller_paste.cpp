/*
 * Turns bytes in the application's own clipboard format into items of the current scene. The menu
 * command passes its canvas point on to the paste step, which opens the undo step and clears the
 * selection; the bytes are then parsed, read into a scratch scene and handed from there to the
 * current one. Parsing comes before any change to the items, so a rejected document adds nothing.
 */
#include "mainwindow/additemcontroller.h"

// Paste: the items of a copied document added to the scene at a point.

#include "app/busycursor.h"
#include "document/documentfile.h"
#include "document/documentreader.h"
#include "graph/graphscene.h"
#include "graph/undohooks.h"
#include "mainwindow/mainwindow.h"

#include <QClipboard>
#include <QDebug>
#include <QDomDocument>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace
{

const char *const PasteTransformMime = "application/quarrow-transformfile";

} // namespace

QByteArray AddItemController::clipboardTransformData()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *mime = clipboard ? clipboard->mimeData() : nullptr;
    return mime ? mime->data(QLatin1String(PasteTransformMime)) : QByteArray();
}

void AddItemController::onEditPasteAction()
{
    pasteAt(MainWindow::actionPosition(sender()));
}

void AddItemController::pasteAt(const QPointF &point)
{
    GraphScene *scene = this->scene();
    if (!scene || scene->isBusy())
        return;
    BusyCursor busy;
    // Opened before the selection is cleared and in scope until the items are added, so both
    // changes fall within its lifetime.
    UndoStep step(QStringLiteral("paste"));
    scene->clearSelection();
    pasteDocument(clipboardTransformData(), point);
}

bool AddItemController::pasteDocument(const QByteArray &bytes, const QPointF &point)
{
    if (bytes.isEmpty() || !scene())
        return false;
    QDomDocument document;
    QString errorText;
    // The clipboard is outside input: the parser refuses entity declarations.
    if (!parseDocument(bytes, document, errorText)) {
        if (errorText == QLatin1String("Incorrect document type."))
            qDebug().noquote() << QStringLiteral("Incorrect document type pasted.");
        else
            qDebug().noquote() << QStringLiteral("Paste error=") + errorText;
        return false;
    }
    // Still owned here during paste() and destroyed on return.
    std::unique_ptr<GraphScene> pasted(new GraphScene);
    DocumentReadResult result;
    domToScene(document, m_window->documentPath(), pasted.get(), result);
    scene()->paste(pasted.get(), point);
    return true;
}
