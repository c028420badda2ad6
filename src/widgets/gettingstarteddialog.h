#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Shown at the first start: the introduction video, the quick start guide, or go on. The
// dialog only reports the choice; the window opens the page or the guide.
class GettingStartedDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GettingStartedDialog(QWidget *parent);

    QPushButton *videoButton() const { return m_videoButton; }
    QPushButton *quickStartButton() const { return m_quickStartButton; }
    QPushButton *continueButton() const { return m_continueButton; }

signals:
    void videoRequested();
    void quickStartRequested();

public slots:
    void onVideo();
    void onQuickStart();
    void onContinue();

private:
    QLabel *m_imageLabel;
    QPushButton *m_videoButton;
    QPushButton *m_quickStartButton;
    QPushButton *m_continueButton;
};
