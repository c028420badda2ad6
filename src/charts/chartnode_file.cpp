// Chart item: writing the chart to a PNG, JPEG or PDF file, and the path of batch rows.

#include "app/globals.h"
#include "charts/chartnode.h"
#include "charts/chartplot.h"
#include "charts/chartsupport.h"
#include "data/enumerationsio.h"
#include "data/enumerationsui.h"
#include "data/environment.h"
#include "data/filenamevariables.h"
#include "data/paths.h"
#include "data/reasonkeepingfile.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "graph/writejournal.h"
#include "graph/writetarget.h"
#include "input/inputnode.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

// 96 dots per inch.
constexpr int ImageDotsPerMeter = 3780;

// A plot of the item's chart drawn off-screen only; null without a window side.
std::unique_ptr<ChartPlot> offscreenPlot(ChartNode *node, const QSize &size)
{
    ChartPlotFactory *factory = chartPlotFactory();
    return factory ? factory->createOffscreenPlot(node, size) : nullptr;
}

} // namespace

bool ChartNode::writesFile() const
{
    return m_settings.writeToFile && !m_settings.path.isEmpty();
}

// Collects the alias and path of the scene's input items, then rewrites path in place through
// expandFileNameVariables. Without a scene the alias map stays empty and the expansion still runs.
void ChartNode::expandPathVariables(QString &path) const
{
    // A path without an opening brace holds no variable, so the walk over the scene is spared.
    if (!path.contains(QLatin1Char('{')))
        return;
    QHash<QString, QString> aliases;
    if (GraphScene *s = graphScene()) {
        for (Node *node : s->nodesOfType(InputItemType, false)) {
            auto *input = qobject_cast<IONode *>(node);
            // When two inputs share an alias, the first one met supplies the path and later ones
            // are passed over.
            if (!input || input->alias().isEmpty() || aliases.contains(input->alias()))
                continue;
            if (input->medium() == MediumFile) {
                aliases.insert(input->alias(), input->nativePath(true));
            } else if (auto *folderInput = qobject_cast<InputNode *>(node);
                       folderInput && input->medium() == MediumFolder) {
                // A folder input stands for its folder; inputs of other media than file and folder
                // add no alias.
                aliases.insert(input->alias(), folderInput->folderSpec().folder);
            }
        }
    }
    QString sheet;
    expandFileNameVariables(currentDocumentPath(), aliases, path, sheet);
}

// Runs in a fixed order: expand the path, check the target, check that the input read something,
// draw and commit, then report. A failed check returns before anything is drawn or opened, so an
// existing file stays as it is.
bool ChartNode::writeFile(const QString &path)
{
    QString expanded = path;
    expandPathVariables(expanded);
    // Stored ahead of the checks, so that expandedPath() also tells the path of an attempt that
    // was refused.
    m_expandedPath = expanded;
    const QString shown = QDir::toNativeSeparators(QFileInfo(expanded).absoluteFilePath());
    // The rules of output items: a regular file or a new path, never a file an input reads.
    if (!checkWriteTarget(this, QStringLiteral("Chart"), expanded, WriteAction::Overwrite, true)) {
        m_warnings = uniqueLines(m_warnings);
        return false;
    }
    // Columns a transform added below an input that read nothing hold no data read.
    const Node *upstream = singleUpstreamNode();
    const QString emptyInput = upstream ? upstream->emptyInputAbove() : QString();
    if (!emptyInput.isEmpty()) {
        addWarning(QStringLiteral("%1 read nothing: '%2' left as it was").arg(emptyInput, shown));
        m_warnings = uniqueLines(m_warnings);
        return false;
    }
    // Must be read before the write, since afterwards the file is there in both cases. It decides
    // between the journal's replaced and created entries and between the two info lines.
    const bool existed = QFileInfo::exists(expanded);

    bool ok = false;
    // The system's reason for a failed open, write or rename, shown after the warning.
    QString reason;
    if (m_settings.imageType == ChartImagePdf) {
        ok = writePdf(expanded, &reason);
    } else {
        const QImage image = renderImage();
        // A null image leaves ok false and the reason empty, which leads to the plain warning
        // without a system reason below.
        if (!image.isNull()) {
            // Written beside the target and renamed over it: a failed write never leaves a
            // half-written file where a good one was.
            ReasonKeepingFile<QSaveFile> file(expanded);
            const char *format = m_settings.imageType == ChartImageJpeg ? "JPG" : "PNG";
            ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
            // The handle exists only once the open succeeded; -1 stands for no file. Being
            // declared after file, this object is destroyed before it.
            const DisposableTemporaryFile disposable(ok ? file.handle() : -1);
            ok = ok && image.save(&file, format);
            // Recorded while the old file is still in place, because the commit below renames the
            // new one over it.
            if (ok && existed)
                WriteJournal::recordReplaced(expanded);
            // When the save failed, the commit is skipped and QSaveFile discards its temporary
            // file on destruction.
            ok = ok && file.commitKeepingReason();
            if (!ok)
                reason = file.failureReason();
        }
    }

    if (ok) {
        // A new file is journaled only once it exists. This covers both branches, while
        // replacements were journaled before their commit, for a PDF inside writePdf.
        if (!existed)
            WriteJournal::recordCreated(expanded);
        m_writtenFilePath = expanded;
        const QString extension = fileExtension(expanded).trimmed().toLower();
        // Any other extension than the image type's says so, also one that names no type
        // the chart writes (".svg" holding PNG bytes).
        if (!extension.isEmpty() &&
            chartImageTypeFromExtension(extension) != m_settings.imageType) {
            // A mismatch only warns and ok stays true: with JPEG chosen, "chart.png" is written
            // with JPEG bytes.
            addWarning(QStringLiteral("'%1' extension is '%2' but image type is %3")
                           .arg(shown, extension, chartImageTypeName(m_settings.imageType)));
        }
        m_info.append(existed ? QStringLiteral("Overwrote file '%1'").arg(shown)
                              : QStringLiteral("Created file '%1'").arg(shown));
    } else if (reason.isEmpty()) {
        addWarning(QStringLiteral("Unable to write to file '%1'").arg(shown));
    } else {
        addWarning(QStringLiteral("Unable to write to file '%1': %2").arg(shown, reason));
    }
    m_warnings = uniqueLines(m_warnings);
    m_info = uniqueLines(m_info);
    return ok;
}

// Lays out a fresh off-screen plot at imageSize and paints it on a white image. The item's
// messages are put back right after the replot, so drawing the file adds no lines of its own.
QImage ChartNode::renderImage()
{
    // The off-screen plot reports the same lines as the run's plot did.
    const QStringList warnings = m_warnings;
    const QStringList info = m_info;
    auto plot = offscreenPlot(this, m_settings.imageSize);
    if (!plot)
        return QImage();
    plot->replotForPainting();
    m_warnings = warnings;
    m_info = info;

    // The allocation can fail: at the largest size, 4096 x 4096 pixels of 4 bytes take 64 MiB. The
    // null image then makes writeFile report a failure.
    QImage image(m_settings.imageSize, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    // 96 dots per inch whatever the screen: a new image takes the screen's resolution, which
    // the file's header would carry.
    image.setDotsPerMeterX(ImageDotsPerMeter);
    image.setDotsPerMeterY(ImageDotsPerMeter);
    // A new QImage has uninitialized pixels, so it must be filled before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    plot->paintPlot(&painter);
    painter.end();
    return image;
}

// Draws into a temporary file through QPdfWriter and renames it over path only when the page was
// painted and the file is not empty. *reason is written on failure paths only and may stay empty.
bool ChartNode::writePdf(const QString &path, QString *reason)
{
    ReasonKeepingFile<QSaveFile> file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *reason = file.failureReason();
        return false;
    }
    const DisposableTemporaryFile disposable(file.handle());
    // Lives outside the block because the result is needed after it. The block's end destroys the
    // painter and then the writer, before the file is measured and committed.
    bool active = false;
    {
        QPdfWriter writer(&file);
        writer.setPageSize(toQPageSize(m_settings.pdfPageSize));
        writer.setPageOrientation(m_settings.pdfOrientation == PdfLandscape
                                      ? QPageLayout::Landscape
                                      : QPageLayout::Portrait);
        writer.setResolution(m_settings.pdfResolution);
        writer.setCreator(QStringLiteral("%1 %2").arg(QStringLiteral("Quarrow"), versionText()));
        // The page area inside the margins, in pixels at the chosen resolution, so a higher
        // resolution lays the plot out larger.
        const QRectF rect = writer.pageLayout().paintRectPixels(m_settings.pdfResolution);
        const QSize size(int(std::ceil(rect.width())), int(std::ceil(rect.height())));

        const QStringList warnings = m_warnings;
        const QStringList info = m_info;
        auto plot = offscreenPlot(this, size);
        if (plot)
            plot->replotForPainting();
        m_warnings = warnings;
        m_info = info;

        QPainter painter;
        // Stays false without a plot or when the painter cannot start; the check after the block
        // then gives up the file.
        active = plot && painter.begin(&writer);
        if (active) {
            const QSize drawn = plot->plotSize();
            // The smaller ratio fits the whole plot without distortion. A 2000 x 2000 plot on a
            // 1000 x 1500 area gets min(0.5, 0.75) = 0.5 and is drawn 1000 x 1000, shifted by 0
            // across and 250 down.
            const double scale = qMin(rect.width() / drawn.width(), rect.height() / drawn.height());
            // The shift is in page pixels, so it has to come before the scaling; after it, the
            // shift would be scaled too.
            painter.translate((rect.width() - drawn.width() * scale) / 2,
                              (rect.height() - drawn.height() * scale) / 2);
            painter.scale(scale, scale);
            plot->paintPlot(&painter);
            painter.end();
        }
    }
    if (!active || file.size() <= 0) {
        *reason = file.failureReason();
        // The temporary file is dropped and an existing file at path stays untouched.
        file.cancelWriting();
        return false;
    }
    if (QFileInfo::exists(path))
        WriteJournal::recordReplaced(path);
    if (!file.commitKeepingReason()) {
        *reason = file.failureReason();
        return false;
    }
    // An empty file after the rename also counts as a failure; the reason is not set here.
    return QFileInfo(path).size() > 0;
}

// Shows each path as entered, with variables unexpanded. Two charts with the same path give two
// equal lines.
QStringList ChartNode::fileListLines(const GraphScene *scene)
{
    QStringList lines;
    if (!scene)
        return lines;
    for (ChartNode *chart : scene->chartNodes(false)) {
        if (chart->writesFile())
            lines << QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(chart->path()),
                                                   writeModeName(WriteOverwrite));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Inserts the alias variables before the last dot: "out/chart.png" with inputs aliased a (id 3)
// and b (id 7) becomes "out/chart_{a}_{b}.png".
QString ChartNode::batchFilePath(bool addAliases) const
{
    const QString path = m_settings.path;
    if (!addAliases || !path.contains(QLatin1Char('.')))
        return path;
    const QSet<Node *> inputs = upstreamOfType(InputItemType, false);
    // A path that already holds a variable is left as the user composed it.
    if (inputs.isEmpty() || inputs.size() > 3 || path.contains(QLatin1Char('{')))
        return path;
    // Sorted by id so that the same graph always proposes the same path.
    QList<Node *> ordered(inputs.cbegin(), inputs.cend());
    std::sort(ordered.begin(), ordered.end(),
              [](const Node *a, const Node *b) { return a->id() < b->id(); });
    QString parts;
    for (const Node *input : qAsConst(ordered)) {
        // An input without an alias adds nothing to the name but still counts towards the limit of
        // three.
        if (!input->alias().isEmpty())
            parts += QStringLiteral("_%1").arg(aliasVariable(input->alias()));
    }
    if (parts.isEmpty())
        return path;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + parts + path.mid(dot);
}
