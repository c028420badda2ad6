/*
 * Shows the whole text of one table cell in a read-only editor and lets the user step to a
 * neighbouring cell or jump to an end of the row or column. The constructor restores the stored
 * whitespace toggle and does the first fill; the destructor stores toggle and geometry. Each arrow
 * slot hands a target to moveTo(), which replaces m_index and has onPopulateText() reread the
 * model. That refill ends by enabling or disabling the arrows, and the slots rely on this, as they
 * check no bounds themselves.
 */
#include "views/valuedialog.h"

#include "app/settings.h"
#include "data/textutils.h"
#include "views/datatablemodel.h"
#include "widgets/widgetutils.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
const char WhitespaceKey[] = "show_whitespace_value_window";
const char ValueDialogGeometryKey[] = "value_setting_window_geometry";
} // namespace

ValueDialog::ValueDialog(QWidget *parent, DataTableModel *model, const QModelIndex &index)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_model(model), m_index(index)
{
    setObjectName(QStringLiteral("ValueDialog"));
    setWindowTitle(tr("Value"));
    resize(400, 227);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->setContentsMargins(1, 1, 1, 1);
    // Adds the button to the row at once, so the order of the calls below is the order on screen.
    const auto makeButton = [this, buttons](const char *icon, const QString &toolTip) {
        auto *button = new QToolButton(this);
        button->setText(QStringLiteral("..."));
        button->setIcon(themedIcon(QString::fromLatin1(icon)));
        button->setToolTip(toolTip);
        buttons->addWidget(button);
        return button;
    };
    m_copyButton =
        makeButton("clipboard-arrow-right-circle_2@2x.png", tr("Copy the value to the clipboard."));
    m_showWhitespaceButton = makeButton("eye@2x.png", invisibleCharsToolTip());
    m_showWhitespaceButton->setCheckable(true);
    buttons->addStretch(1);
    m_scrollXLeftButton = makeButton("arrow-xleft@2x.png", tr("Move to the first colmn."));
    m_scrollLeftButton = makeButton("arrow-left@2x.png", tr("Move left 1 column."));
    m_scrollRightButton = makeButton("arrow-right@2x.png", tr("Move right 1 column."));
    m_scrollXRightButton = makeButton("arrow-xright@2x.png", tr("Move to the last column."));
    m_scrollTopButton = makeButton("arrow-top@2x.png", tr("Move to the first row."));
    m_scrollUpButton = makeButton("arrow-up@2x.png", tr("Move up 1 row."));
    m_scrollDownButton = makeButton("arrow-down@2x.png", tr("Move down 1 row."));
    m_scrollBottomButton = makeButton("arrow-end@2x.png", tr("Move to the last row."));
    layout->addLayout(buttons);
    m_textEdit = new QPlainTextEdit(this);
    m_textEdit->setReadOnly(true);
    m_textEdit->setToolTip(tr("The value."));
    layout->addWidget(m_textEdit);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(box);

    Settings *store = settings();
    // Set before toggled is connected, so that restoring a checked state does not fill the text a
    // second time. Without a settings object the toggle starts off.
    m_showWhitespaceButton->setChecked(
        store && store->cachedValue(QLatin1String(WhitespaceKey), false).toBool());
    // Needs the editor and all eight arrows to exist, since it ends in
    // onUpdateDataScrollButtons().
    onPopulateText();
    connect(m_copyButton, &QToolButton::clicked, this, &ValueDialog::onCopy);
    connect(m_showWhitespaceButton, &QToolButton::toggled, this, &ValueDialog::onPopulateText);
    connect(m_scrollXLeftButton, &QToolButton::clicked, this, &ValueDialog::onScrollXLeft);
    connect(m_scrollLeftButton, &QToolButton::clicked, this, &ValueDialog::onScrollLeft);
    connect(m_scrollRightButton, &QToolButton::clicked, this, &ValueDialog::onScrollRight);
    connect(m_scrollXRightButton, &QToolButton::clicked, this, &ValueDialog::onScrollXRight);
    connect(m_scrollTopButton, &QToolButton::clicked, this, &ValueDialog::onScrollTop);
    connect(m_scrollUpButton, &QToolButton::clicked, this, &ValueDialog::onScrollUp);
    connect(m_scrollDownButton, &QToolButton::clicked, this, &ValueDialog::onScrollDown);
    connect(m_scrollBottomButton, &QToolButton::clicked, this, &ValueDialog::onScrollBottom);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An empty byte array makes restoreGeometry() return false and change nothing, which leaves
    // the size of 400 by 227 set above.
    if (store)
        restoreGeometry(store->cachedValue(QLatin1String(ValueDialogGeometryKey)).toByteArray());
    activateWindow();
}

ValueDialog::~ValueDialog()
{
    // Saving here does not depend on how the dialog was closed. The child widgets can still be
    // read, because QObject's destructor deletes them after this body has run.
    if (Settings *store = settings()) {
        store->setCachedValue(QLatin1String(WhitespaceKey), m_showWhitespaceButton->isChecked());
        store->setCachedValue(QLatin1String(ValueDialogGeometryKey), saveGeometry());
    }
}

QList<QToolButton *> ValueDialog::arrowButtons() const
{
    return {m_scrollXLeftButton, m_scrollLeftButton, m_scrollRightButton, m_scrollXRightButton,
            m_scrollTopButton,   m_scrollUpButton,   m_scrollDownButton,  m_scrollBottomButton};
}

void ValueDialog::onPopulateText()
{
    // m_value keeps the text as the model gave it; the symbols go into the copy `shown`, so
    // onCopy() and the character count do not see them.
    m_value = m_model->cellText(m_index.row(), m_index.column());
    QString shown = m_value;
    if (m_showWhitespaceButton->isChecked())
        showInvisibleChars(shown);
    // No wrapping: a value of megabytes is laid out as one long line on demand instead of
    // being broken into lines up front.
    m_textEdit->setLineWrapMode(shown.size() > 100000 ? QPlainTextEdit::NoWrap
                                                      : QPlainTextEdit::WidgetWidth);
    // Follows the wrap mode, so that a long text is not first laid out wrapped. The limit counts
    // the text with its symbols: 100000 characters still wrap, 100001 do not.
    m_textEdit->setPlainText(shown);
    // Rows are 0-based in the model and 1-based in the title: row 0, column "Name" and value "abc"
    // give "Value Row 1, Column 'Name', 3 character(s)". size() counts UTF-16 units, so an emoji
    // can count as two or more.
    setWindowTitle(tr("Value Row %1, Column '%2', %3 character(s)")
                       .arg(m_index.row() + 1)
                       .arg(m_model->columnName(m_index.column()))
                       .arg(m_value.size()));
    onUpdateDataScrollButtons();
}

void ValueDialog::onUpdateDataScrollButtons()
{
    const int row = m_index.row();
    const int column = m_index.column();
    // Each flag serves both the step and the jump in its direction. With 5 columns, column 4 gives
    // 4 < 4, so both right buttons go off; a table of a single cell turns all eight off.
    const bool left = column > 0;
    const bool right = column < m_model->columnCount() - 1;
    const bool up = row > 0;
    const bool down = row < m_model->rowCount() - 1;
    m_scrollXLeftButton->setEnabled(left);
    m_scrollLeftButton->setEnabled(left);
    m_scrollRightButton->setEnabled(right);
    m_scrollXRightButton->setEnabled(right);
    m_scrollTopButton->setEnabled(up);
    m_scrollUpButton->setEnabled(up);
    m_scrollDownButton->setEnabled(down);
    m_scrollBottomButton->setEnabled(down);
}

void ValueDialog::moveTo(int row, int column)
{
    m_index = m_model->makeIndex(row, column);
    onPopulateText();
}

void ValueDialog::onScrollXLeft()
{
    moveTo(m_index.row(), 0);
}
void ValueDialog::onScrollLeft()
{
    // At column 0 this would ask for column -1; the disabled button keeps a click from getting
    // here.
    moveTo(m_index.row(), m_index.column() - 1);
}
void ValueDialog::onScrollRight()
{
    moveTo(m_index.row(), m_index.column() + 1);
}
void ValueDialog::onScrollXRight()
{
    moveTo(m_index.row(), m_model->columnCount() - 1);
}
void ValueDialog::onScrollTop()
{
    moveTo(0, m_index.column());
}
void ValueDialog::onScrollUp()
{
    moveTo(m_index.row() - 1, m_index.column());
}
void ValueDialog::onScrollDown()
{
    moveTo(m_index.row() + 1, m_index.column());
}
void ValueDialog::onScrollBottom()
{
    // The count is read at the click: with 200 rows the target is row 199.
    moveTo(m_model->rowCount() - 1, m_index.column());
}

void ValueDialog::onCopy()
{
    QApplication::clipboard()->setText(m_value);
}
