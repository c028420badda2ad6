#include "graph/writetarget.h"

#include "app/globals.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "data/paths.h"
#include "graph/graphscene.h"
#include "graph/ionode.h"
#include "graph/node.h"

#include <QDir>
#include <QFileInfo>

bool checkWriteTarget(Node *writer, const QString &kind, const QString &path, WriteAction action,
                      bool checkInputs)
{
    const QString shownPath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!isRegularFileOrNew(path)) {
        writer->addWarning(QStringLiteral("'%1' is not a regular file").arg(shownPath));
        return false;
    }
    // The document the graph is saved in is never written over by one of its own items.
    const QString document = currentDocumentPath();
    if (!document.isEmpty() && isSameFile(path, document)) {
        writer->addWarning(
            QStringLiteral("'%1' is the open document: %2 '%3' (Id=%4) must not %5 it")
                .arg(shownPath, kind, writer->label(), QString::number(writer->id()),
                     action == WriteAction::Append ? QStringLiteral("append to")
                                                   : QStringLiteral("overwrite")));
        return false;
    }
    const GraphScene *scene = writer->graphScene();
    if (!checkInputs || !scene)
        return true;
    // Every input of the graph, not only those upstream: the user's source files are never
    // written, whichever item reads them.
    const IONode *input = nullptr;
    for (Node *node : scene->nodesOfType(InputItemType, false)) {
        auto *reader = qobject_cast<IONode *>(node);
        if (reader && reader->isFile() && isSameFile(path, pathWithoutSheet(reader->path()))) {
            input = reader;
            break;
        }
    }
    if (!input)
        return true;
    writer->addWarning(
        QStringLiteral("'%1' is the file of Input '%2' (Id=%3): %4 '%5' (Id=%6) must not %7 it")
            .arg(shownPath, input->label(), QString::number(input->id()), kind, writer->label(),
                 QString::number(writer->id()),
                 action == WriteAction::Append ? QStringLiteral("append to")
                                               : QStringLiteral("overwrite")));
    return false;
}

bool WriteTargetKind::writesIntoWorkbook() const
{
    if (!isExcelFormat(format))
        return false;
    return writeMode == WriteAppend || (writeMode == WriteOverwrite && overwriteScope != 0);
}

TargetQuestion targetQuestion(const QString &text, const WriteTargetKind &kind)
{
    QString file;
    QString sheet;
    splitPathAndSheet(text, isExcelFormat(kind.format), &file, &sheet);
    // A disabled output writes nothing; enabling it asks. A path with variables names its
    // files only when the item runs.
    if (kind.writeMode == WriteDisabled || file.isEmpty() || file.contains(QLatin1Char('{')) ||
        !QFileInfo(file).isFile())
        return TargetQuestion::None;
    if (!kind.writesIntoWorkbook())
        return TargetQuestion::Replace;
    return sheet.isEmpty() ? TargetQuestion::Sheet : TargetQuestion::None;
}
