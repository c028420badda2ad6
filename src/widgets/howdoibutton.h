#pragma once

#include <QMap>
#include <QPushButton>
#include <QStringList>

class QMenu;

// The "How Do I?" button of the main window: its menu lists the questions of "howdoi.txt"
// in the program's folder and opens the help topic of the one chosen. It is drawn in red in
// the first ten sessions until it has been clicked once.
//
// howdoi.txt holds one entry a line: platform ("all" or "win", any case), question and help
// topic, separated by "^" and trimmed. Empty lines, lines that are not exactly three fields
// and lines of other platforms are skipped; a question without a topic gets no entry.
class HowDoIButton : public QPushButton
{
    Q_OBJECT

public:
    explicit HowDoIButton(QWidget *parent = nullptr);

    // Reads one line of howdoi.txt; false when the line is skipped.
    static bool parseLine(const QString &line, QString *question, QString *topic);
    // The path of howdoi.txt in the program's folder.
    static QString howDoIFilePath();

    // Replaces the questions with those of the file; a missing or unreadable file gives none.
    void readFile(const QString &path);
    QStringList questions() const { return m_questions; }
    // The topic of a question; empty when it has none.
    QString answer(const QString &question) const { return m_answers.value(question); }
    // Whether the menu would hold at least one entry; without one the button is left out.
    bool hasEntries() const;

    void setHighlighted(bool on);
    // Reloads the arrow icon.
    void updateTheme();
    // The menu of questions, one entry per question with a topic; the caller owns it.
    QMenu *createMenu();

public slots:
    void onClick();
    void onMenuItemSelected();

private:
    QStringList m_questions;
    QMap<QString, QString> m_answers;
};
