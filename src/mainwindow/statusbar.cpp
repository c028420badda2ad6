/*
 * Fills the window's status bar with permanent widgets: run progress and heartbeat, item counts,
 * memory use, locale, a summary of the selected cells, view buttons and two optional buttons. The
 * constructor builds and orders them, and the other methods change their text or visibility. The
 * memory and locale labels give way to the cell summary and come back when it is cleared. The
 * memory figure is refreshed from a timer, from heartbeats and on request, through
 * refreshMemoryFigure.
 */
#include "mainwindow/statusbar.h"

#include "app/globals.h"
#include "app/settings.h"
#include "data/environment.h"
#include "data/numbertext.h"
#include "graph/runstate.h"
#include "mainwindow/nodestatuswidget.h"
#include "widgets/widgetutils.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace
{

const QString FeedbackText = QStringLiteral("Email us questions/feedback");

// Limits the colour to one widget class: "QLabel" gives "QLabel{ color: #fc3300; }".
QString redStyle(const char *widget)
{
    return QStringLiteral("%1{ color: %2; }")
        .arg(QLatin1String(widget), QColor(0xfc, 0x33, 0x00).name());
}

} // namespace

StatusBar::StatusBar(const QList<QAction *> &viewActions, bool feedbackButton,
                     bool introVideoButton, QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("statusBar"));
    m_heartBeatLabel = new QLabel(this);
    m_heartBeatLabel->setObjectName(QStringLiteral("heartBeatLabel"));
    m_heartBeatLabel->setVisible(false);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setRange(0, 100);
    m_progressBar->setMaximumWidth(300);
    m_progressBar->setVisible(false);
    m_summaryLabel = new QLabel(this);
    m_summaryLabel->setToolTip(tr("Simple statistics on up to %1 selected cells in the data table.")
                                   .arg(QLocale::system().toString(100000)));
    m_summaryLabel->setVisible(false);
    m_statusCounts = new NodeStatusWidget(this);
    m_localeLabel = new QLabel(this);
    m_localeLabel->setToolTip(tr("The current locale. You can change locale in 'Preferences'."));
    m_spacer = makeSpacer();
    m_memoryLabel = new QLabel(this);
    m_memoryLabel->setObjectName(QStringLiteral("memoryLabel"));
    // At rest the figure follows what the windows and dialogs hold too, not only what the
    // last run left: it is read again every few seconds while it is shown.
    auto *memoryTimer = new QTimer(this);
    // The tick calls refreshMemoryFigure rather than updateMemoryUsage, which would hide a cell
    // summary and bring the memory label back over it. While a summary is shown the label is
    // hidden, so the tick does nothing.
    memoryTimer->setInterval(3000);
    connect(memoryTimer, &QTimer::timeout, this, [this]() {
        if (m_memoryLabel->isVisible())
            refreshMemoryFigure(true);
    });
    memoryTimer->start();

    // Permanent widgets appear in the order they are added, so these calls set the layout from
    // left to right.
    addPermanentWidget(m_heartBeatLabel);
    addPermanentWidget(m_progressBar);
    addPermanentWidget(m_statusCounts);
    addPermanentWidget(m_memoryLabel);
    addPermanentWidget(m_spacer);
    addPermanentWidget(m_localeLabel);
    addPermanentWidget(m_summaryLabel);
    addPermanentWidget(makeSpacer());
    // The order of viewActions matters beyond the layout: resizeEvent picks buttons out of
    // m_viewButtons by position.
    for (QAction *action : viewActions) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        m_viewButtons.append(button);
        addPermanentWidget(button);
    }
    addPermanentWidget(makeSpacer());
    if (feedbackButton) {
        m_feedbackButton = new QPushButton(FeedbackText, this);
        m_feedbackButton->setToolTip(tr("Email questions or feedback on %1 to %2.")
                                         .arg(productName(), supportEmailAddress()));
        addPermanentWidget(m_feedbackButton);
    }
    if (introVideoButton) {
        m_introVideoButton = new QPushButton(tr("Watch intro video"), this);
        m_introVideoButton->setToolTip(
            tr("Click to watch a short introduction video (recommended)."));
        m_introVideoButton->setStyleSheet(redStyle("QPushButton"));
        addPermanentWidget(m_introVideoButton);
    }
    // Has to follow the creation of the optional buttons, since it sets the icons only on those
    // that exist.
    updateTheme();
    connect(this, &QStatusBar::messageChanged, this, &StatusBar::onStatusMessageChanged);
}

QWidget *StatusBar::makeSpacer()
{
    auto *spacer = new QWidget(this);
    spacer->setFixedWidth(5);
    return spacer;
}

void StatusBar::setProgress(int percentage)
{
    m_progressBar->setValue(qBound(0, percentage, 100));
    // isHidden tests the bar's own flag, so this holds even while the window itself is not shown.
    // The summary is hidden only as the bar appears, not on each progress step.
    if (m_progressBar->isHidden()) {
        m_summaryLabel->setVisible(false);
        m_progressBar->setVisible(true);
    }
    // The full bar stays for half a second, and the idle labels return 100 ms after it goes. A
    // value above 100, such as 120, is drawn as 100 and ends the display in the same way.
    if (percentage > 99) {
        QTimer::singleShot(500, m_progressBar, [this]() { m_progressBar->setVisible(false); });
        QTimer::singleShot(600, this, &StatusBar::showIdleLabels);
    }
    m_heartBeatLabel->setVisible(percentage < 100);
}

// Brings back the labels that showSelectedCellsSummary may have hidden before the run.
void StatusBar::showIdleLabels()
{
    m_localeLabel->setVisible(true);
    m_spacer->setVisible(true);
    m_memoryLabel->setVisible(true);
}

void StatusBar::setStatusCounts(int upToDate, int needsUpdate, int warnings, int errors, int empty)
{
    m_statusCounts->setCounts(upToDate, needsUpdate, warnings, errors, empty);
}

void StatusBar::clearStatusCounts()
{
    m_statusCounts->clear();
}

// Falls back to 4 GB without settings, or when the stored limit is zero, negative, infinite or not
// a number, so refreshMemoryFigure can divide by the result.
double StatusBar::memoryLimitGB()
{
    Settings *store = settings();
    const double limit = store ? store->maxMemoryUsage() : 4.0;
    return std::isfinite(limit) && limit > 0 ? limit : 4.0;
}

void StatusBar::updateMemoryUsage()
{
    m_summaryLabel->setVisible(false);
    refreshMemoryFigure(false);
    m_memoryLabel->setVisible(true);
}

void StatusBar::refreshMemoryFigure(bool fresh)
{
    const double used = currentMemoryUsageGB(fresh);
    const double maximum = memoryLimitGB();
    const double ratio = used / maximum;
    // Red starts at exactly three quarters: 3 GB used of 4 gives 0.75 and is red. The style is set
    // only when it differs, because setting a style sheet makes Qt restyle the label each time.
    const QString style = ratio >= 0.75 ? redStyle("QLabel") : QString();
    if (m_memoryLabel->styleSheet() != style)
        m_memoryLabel->setStyleSheet(style);
    const QString percent = percentText(ratio, 0.1, 1, false);
    const QString limit = QString::number(maximum, 'g', -1);
    m_memoryLabel->setText(tr(" Memory usage: %1 of %2GB").arg(percent, limit));
    m_memoryLabel->setToolTip(
        tr("%1 memory used of %2GB maximum. You can increase maximum memory in 'Preferences'.")
            .arg(percent, limit));
}

void StatusBar::updateLocale()
{
    // QLocale() is the application's default locale, which may differ from the system one. The
    // constructor sets no text, so the label is blank until this runs.
    m_localeLabel->setText(localeDisplayName(QLocale()));
    m_localeLabel->setVisible(true);
    m_spacer->setVisible(true);
}

// An empty text clears the summary and shows the memory and locale labels again, so the two sets
// swap places.
void StatusBar::showSelectedCellsSummary(const QString &text)
{
    const bool empty = text.isEmpty();
    m_memoryLabel->setVisible(empty);
    m_spacer->setVisible(empty);
    m_localeLabel->setVisible(empty);
    m_summaryLabel->setText(text);
    m_summaryLabel->setVisible(!empty);
}

void StatusBar::updateTheme()
{
    if (m_feedbackButton)
        m_feedbackButton->setIcon(themedIcon(QStringLiteral("mail-back@2x.png")));
    if (m_introVideoButton)
        m_introVideoButton->setIcon(themedIcon(QStringLiteral("movie_red@2x.png")));
    if (m_heartBeatLabel)
        m_heartBeatLabel->setPixmap(themedPixmap(QStringLiteral("heart_24px_0.png")));
}

void StatusBar::onHeartBeat()
{
    // The phases 0, 1, 2, 3 show images 0, 1, 2, 1, so the heart grows and shrinks evenly. Memory
    // is updated on one beat in four.
    m_heartBeatPhase = (m_heartBeatPhase + 1) % 4;
    switch (m_heartBeatPhase) {
    case 0:
        m_heartBeatLabel->setPixmap(themedPixmap(QStringLiteral("heart_24px_0.png")));
        break;
    case 2:
        m_heartBeatLabel->setPixmap(themedPixmap(QStringLiteral("heart_24px_2.png")));
        updateMemoryUsage();
        break;
    default:
        m_heartBeatLabel->setPixmap(themedPixmap(QStringLiteral("heart_24px_1.png")));
        break;
    }
}

void StatusBar::onStatusMessageChanged(const QString &message)
{
    // Qt also emits this signal with an empty text when a message goes away, which must not touch
    // the labels. A real message drops the cell summary.
    if (!message.isEmpty())
        showSelectedCellsSummary(QString());
}

void StatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    if (!m_feedbackButton)
        return;
    int used = m_statusCounts->width() + m_localeLabel->width() + m_memoryLabel->width();
    // The log pane, two-screen and theme buttons (the 3rd, 5th and 6th view buttons).
    for (int index : {2, 4, 5}) {
        if (index < m_viewButtons.size())
            used += m_viewButtons.at(index)->width();
    }
    // The button keeps only its icon once the counted widgets fill half the bar: with 400 pixels
    // used, the text goes at a width of 800 and returns at 801.
    m_feedbackButton->setText(2 * used >= width() ? QString() : FeedbackText);
}
