/*
 * Loads questions and topics from a text file on construction and builds a fresh menu from them at
 * each click. The list keeps the file's order and the map gives the topic for each question, so
 * readFile() fills both together. A chosen action carries its topic as data, which the slot reads
 * back from the sender. The first click also stores a flag that stops later sessions from starting
 * with the red text.
 */
#include "widgets/howdoibutton.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/settings.h"
#include "widgets/balloontip.h"
#include "widgets/helptopics.h"
#include "widgets/widgetutils.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTextStream>

#include <memory>

namespace
{
const char *const ClickedKey = "how_do_i_clicked";
const int HighlightedSessions = 10;
} // namespace

HowDoIButton::HowDoIButton(QWidget *parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("howDoIButton"));
    setText(tr("How Do I?"));
    updateTheme();
    setToolTip(tr("Click to show answers to common questions."));
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, &HowDoIButton::onClick);
    readFile(howDoIFilePath());

    // Session 10 still starts in red and session 11 does not; without settings the button stays
    // plain.
    Settings *store = settings();
    if (store && store->sessions() <= HighlightedSessions &&
        !store->cachedValue(ClickedKey, false).toBool())
        setHighlighted(true);
}

bool HowDoIButton::parseLine(const QString &line, QString *question, QString *topic)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return false;
    // "all^How?^Topic" gives three fields and is kept, while a "^" inside the question gives a
    // fourth and the line is skipped.
    const QStringList fields = trimmed.split(QLatin1Char('^'));
    if (fields.size() != 3)
        return false;
    const QString platform = fields.at(0).trimmed().toLower();
    if (platform != QLatin1String("all") && platform != QLatin1String("win"))
        return false;
    *question = fields.at(1).trimmed();
    *topic = fields.at(2).trimmed();
    return true;
}

QString HowDoIButton::howDoIFilePath()
{
    const QString folder =
        application() ? application()->appFolder() : Application::programFolder();
    return QDir(Application::dataFolderFor(folder)).absoluteFilePath(QStringLiteral("howdoi.txt"));
}

void HowDoIButton::readFile(const QString &path)
{
    m_questions.clear();
    m_answers.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QString line;
    while (stream.readLineInto(&line)) {
        QString question;
        QString topic;
        if (!parseLine(line, &question, &topic))
            continue;
        m_questions.append(question);
        // A question that occurs twice stays twice in the list, but the map holds the later topic,
        // so both menu entries open that one.
        m_answers.insert(question, topic);
    }
}

bool HowDoIButton::hasEntries() const
{
    for (const QString &question : m_questions) {
        if (!m_answers.value(question).isEmpty())
            return true;
    }
    return false;
}

void HowDoIButton::setHighlighted(bool on)
{
    setStyleSheet(on ? QStringLiteral("QPushButton{ color: %1; }").arg(invalidInputColor().name())
                     : QString());
}

void HowDoIButton::updateTheme()
{
    setIcon(themedIcon(QStringLiteral("menu_button_arrow.png")));
}

QMenu *HowDoIButton::createMenu()
{
    auto *menu = new QMenu;
    const QIcon icon = themedIcon(QStringLiteral("question-mark-button@2x.png"));
    for (const QString &question : qAsConst(m_questions)) {
        const QString topic = m_answers.value(question);
        if (topic.isEmpty())
            continue;
        QAction *action = menu->addAction(icon, question);
        action->setData(topic);
        connect(action, &QAction::triggered, this, &HowDoIButton::onMenuItemSelected);
    }
    return menu;
}

void HowDoIButton::onClick()
{
    setStyleSheet(QString());
    if (Settings *store = settings())
        store->setCachedValue(ClickedKey, true);
    setTipFlag(QStringLiteral("tip_how_do_I"));
    // exec() returns once the menu has closed, and the slot runs before that, so the actions are
    // still alive when it reads sender().
    const std::unique_ptr<QMenu> menu(createMenu());
    menu->exec(mapToGlobal(rect().bottomLeft()));
}

void HowDoIButton::onMenuItemSelected()
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        showHelpTopic(action->data().toString(), this);
}
