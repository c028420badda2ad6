/*
 * Builds a dialog with an introduction, a picture, advice and two or three buttons, where
 * videoAvailable decides both the advice text and whether the video button exists. Each button's
 * slot ends in accept(), so the result code does not tell the choices apart; the signals emitted
 * by onVideo() and onQuickStart() do, and going on emits neither.
 */
#include "widgets/gettingstarteddialog.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// The guide pictures live in the static library; their resource must be registered by name.
static void initGuideImageResources()
{
    // Nothing else refers to the resource object in a static library, so the linker could drop it;
    // naming it here keeps it in.
    Q_INIT_RESOURCE(images);
}

GettingStartedDialog::GettingStartedDialog(QWidget *parent, bool videoAvailable)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    // Has to run before the pixmap is loaded from ":/images" below, or the picture would be empty.
    initGuideImageResources();
    setObjectName(QStringLiteral("GettingStartedDialog"));
    setWindowTitle(tr("Getting Started"));
    resize(447, 332);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("Get your data in the form you need it by connecting input, "
                                "transform and output items."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_imageLabel = new QLabel(this);
    m_imageLabel->setAlignment(Qt::AlignCenter);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    m_imageLabel->setSizePolicy(policy);
    m_imageLabel->setMargin(25);
    m_imageLabel->setPixmap(QPixmap(QStringLiteral(":/images/intro-w.png")));
    layout->addWidget(m_imageLabel);
    auto *advice = new QLabel(
        videoAvailable ? tr("If this is your first time using Quarrow, then we strongly "
                            "recommend you spend a few minutes watching the short "
                            "introduction video. It covers all the basic concepts.")
                       : tr("If this is your first time using Quarrow, then we recommend you "
                            "spend a few minutes reading the quick start guide. It covers all "
                            "the basic concepts."),
        this);
    advice->setWordWrap(true);
    layout->addWidget(advice);
    m_quickStartButton = new QPushButton(tr("Read the quick start guide"), this);
    // Push buttons in a dialog are auto-default and take over the default role with the focus;
    // with that off, this one gets it only through setDefault() below.
    m_quickStartButton->setAutoDefault(false);
    // The recommended choice is the default button, in bold.
    QPushButton *recommended = m_quickStartButton;
    if (videoAvailable) {
        m_videoButton =
            new QPushButton(tr("Watch the short introduction video (recommended)"), this);
        m_videoButton->setAutoDefault(false);
        // Added to the layout before the quick start button, so it stands above it although it is
        // created later.
        layout->addWidget(m_videoButton);
        connect(m_videoButton, &QPushButton::clicked, this, &GettingStartedDialog::onVideo);
        recommended = m_videoButton;
    }
    recommended->setDefault(true);
    QFont bold = recommended->font();
    bold.setWeight(75);
    recommended->setFont(bold);
    m_continueButton = new QPushButton(tr("I got this!"), this);
    layout->addWidget(m_quickStartButton);
    layout->addWidget(m_continueButton);
    connect(m_quickStartButton, &QPushButton::clicked, this, &GettingStartedDialog::onQuickStart);
    connect(m_continueButton, &QPushButton::clicked, this, &GettingStartedDialog::onContinue);
    // Comes last, because the size hint depends on which advice text and buttons are in the
    // layout.
    adjustSize();
}

void GettingStartedDialog::onVideo()
{
    // Emitted before accept(), so a directly connected receiver runs while the dialog is still
    // open.
    emit videoRequested();
    accept();
}

void GettingStartedDialog::onQuickStart()
{
    emit quickStartRequested();
    accept();
}

void GettingStartedDialog::onContinue()
{
    accept();
}
