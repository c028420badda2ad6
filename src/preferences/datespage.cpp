/*
 * Edits the list of date formats as plain text: the constructor fills the editor from the
 * settings, the two buttons replace its text with a default list, and save writes the text back.
 */
#include "preferences/datespage.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/numbertext.h"
#include "preferences/preferencesform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

DatesPage::DatesPage(Settings *store, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("m_datesTab"));
    auto *column = new QVBoxLayout(this);
    auto *row = new QHBoxLayout();
    row->addWidget(namedLabel(tr("Supported date formats (1 per line):"), "label_11", this));
    row->addStretch();
    m_defaultUSDatesButton =
        named(new QPushButton(tr("Default (US)"), this), "m_defaultUSDatesButton");
    m_defaultUSDatesButton->setToolTip(tr("<html><head/><body><p>Replace the current supported "
                                          "date formats with US defaults.</p></body></html>"));
    m_defaultNonUSDatesButton =
        named(new QPushButton(tr("Default (non-US)"), this), "m_defaultNonUSDatesButton");
    m_defaultNonUSDatesButton->setToolTip(
        tr("<html><head/><body><p>Replace the current supported date formats with non-US "
           "defaults.</p></body></html>"));
    row->addWidget(m_defaultUSDatesButton);
    row->addWidget(m_defaultNonUSDatesButton);
    column->addLayout(row);
    m_dateTextEdit = named(new QPlainTextEdit(this), "m_dateTextEdit");
    // Tab moves on to the next control instead of typing a tab character into a format.
    m_dateTextEdit->setTabChangesFocus(true);
    column->addWidget(m_dateTextEdit, 1);

    if (store)
        m_dateTextEdit->setPlainText(OptionDefaults(*store).dateFormats());
    // The format help is inserted after translation, so a translated text must keep the %1
    // placeholder. The help lines are joined with line breaks and show up as one block.
    m_dateTextEdit->setToolTip(
        tr("A value that fits one of these formats will be treated as a date.\nOrder the formats "
           "in the order you are most likely to use them, most frequent at the top.\n%1\nClick "
           "'Help' for more details.")
            .arg(dateFormatHelpLines().join(QLatin1Char('\n'))));
    connect(m_defaultUSDatesButton, &QPushButton::clicked, this,
            &DatesPage::onDefaultUSDateFormats);
    connect(m_defaultNonUSDatesButton, &QPushButton::clicked, this,
            &DatesPage::onDefaultNonUSDateFormats);
}

// The text is passed on without being checked or split here. OptionDefaults is a short-lived
// wrapper around the given store.
void DatesPage::save(Settings &store) const
{
    OptionDefaults(store).setDateFormats(m_dateTextEdit->toPlainText());
}

// Replaces the whole list, including formats the user has typed. Only the editor changes; the
// settings stay as they are until save runs.
void DatesPage::onDefaultUSDateFormats()
{
    m_dateTextEdit->clear();
    m_dateTextEdit->setPlainText(usDateFormats());
}

void DatesPage::onDefaultNonUSDateFormats()
{
    m_dateTextEdit->clear();
    m_dateTextEdit->setPlainText(nonUsDateFormats());
}
