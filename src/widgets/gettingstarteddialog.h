#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Shown at the first start: the introduction video, the quick start guide, or go on. The
// dialog only reports the choice; the window opens the page or the guide. Without a video to
// show (videoAvailable false) the video button and its advice are absent, and the quick start
// guide is the default button.
class GettingStartedDialog : public QDialog
{
    Q_OBJECT

public:
    GettingStartedDialog(QWidget *parent, bool videoAvailable);

    // Null when there is no video.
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
    QPushButton *m_videoButton = nullptr;
    QPushButton *m_quickStartButton;
    QPushButton *m_continueButton;
};
