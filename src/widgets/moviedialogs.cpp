/*
 * Builds the guide dialogs: a text, an animated picture and a second text stacked in one layout.
 * The base constructor does the work, and the two subclasses only hand it their texts and the
 * resource path of their animation. The animation starts during construction, before the dialog is
 * shown. Construction also pushes an override cursor that the destructor pops, so the arrow stays
 * in force until the dialog is destroyed, not merely hidden.
 */
#include "widgets/moviedialogs.h"

#include "app/application.h"
#include "app/globals.h"
#include "data/textutils.h"
#include "widgets/widgetutils.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

// The guide pictures live in the static library; their resource must be registered by name.
static void initImageResources()
{
    // The macro has to expand outside any namespace, hence a file-level static function and not
    // one in the unnamed namespace below.
    Q_INIT_RESOURCE(images);
}

MovieDialog::MovieDialog(QWidget *parent, const QString &objectName, const QString &title,
                         const QString &text1, const QString &text2, const QString &moviePath)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    // Must come before the QMovie is created: its path starts with :/images and cannot be opened
    // until the resource is registered.
    initImageResources();
    setObjectName(objectName);
    setWindowTitle(title);
    resize(502, 447);
    auto *layout = new QVBoxLayout(this);
    m_textLabel1 = new QLabel(text1, this);
    m_textLabel1->setObjectName(QStringLiteral("m_textLabel1"));
    m_textLabel1->setWordWrap(false);
    m_movieLabel = new QLabel(this);
    m_movieLabel->setObjectName(QStringLiteral("m_movieLabel"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    m_movieLabel->setSizePolicy(policy);
    m_movieLabel->setAlignment(Qt::AlignCenter);
    m_textLabel2 = new QLabel(text2, this);
    m_textLabel2->setObjectName(QStringLiteral("m_textLabel2"));
    layout->addWidget(m_textLabel1);
    layout->addWidget(m_movieLabel);
    layout->addWidget(m_textLabel2);

    // Created without a parent, and setMovie() takes no ownership, so the destructor has to delete
    // it.
    m_movie = new QMovie(moviePath);
    m_movieLabel->setMovie(m_movie);
    m_movie->start();
    // start() has loaded the first frame, so the label can now measure the picture; the dialog's
    // own adjustSize() then replaces the 502 by 447 set above.
    m_movieLabel->adjustSize();
    adjustSize();
}

MovieDialog::~MovieDialog()
{
    delete m_movie;
    QGuiApplication::restoreOverrideCursor();
}

ConnectionMovieDlg::ConnectionMovieDlg(QWidget *parent)
    : MovieDialog(
          parent, QStringLiteral("ConnectionMovieDlg"), tr("How To Reconnect Items"),
          tr("To connect existing items:<br> &bull; Hover over the item you want to connect "
             "from.<br> &bull; Click the <b>+</b> icon than appears.<br> &bull; Click on the "
             "<b>+</b> icon for the item you want to connect to."),
          tr("You can delete/insert transforms without deleting connections.<br>See "
             "'Reference>Connections' in the help."),
          QStringLiteral(":/images/add-connection.gif"))
{
}

namespace
{

int prototypeCount()
{
    Application *app = application();
    return app ? app->transformPrototypes().size() : 0;
}

} // namespace

// Each arg() fills the lowest marker left, so the order matters: %1 gets the coloured words, then
// %2 the count.
TransformMovieDlg::TransformMovieDlg(QWidget *parent)
    : MovieDialog(
          parent, QStringLiteral("TransformMovieDlg"), tr("How To Add Transforms"),
          tr("Click a transform button to transform data in the selected item(s). For "
             "example:<br> &bull; To change text case (e.g. upper case to lower case) in one or "
             "more columns, select one<br>  input/transform item and click the <b>Case</b> "
             "transform button.<br> &bull; To stack multiple datasets, one on top of the other, "
             "select two or more input/transform<br>  items and click the <b>Stack</b> "
             "transform button."),
          tr("Check %1 to see all %2 transforms available.")
              .arg(coloredHtml(tr("show advanced"), invalidInputColor()))
              .arg(prototypeCount()),
          QStringLiteral(":/images/add-transform-w.gif"))
{
}
