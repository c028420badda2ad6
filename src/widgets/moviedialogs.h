#pragma once

#include <QDialog>

class QLabel;
class QMovie;

// The animated one-time guides. Each pushes the arrow cursor while it exists, so that a busy
// cursor of the caller does not cover it, and pops it once when it goes.
class MovieDialog : public QDialog
{
    Q_OBJECT

public:
    ~MovieDialog() override;

    QLabel *textLabel1() const { return m_textLabel1; }
    QLabel *textLabel2() const { return m_textLabel2; }
    QMovie *movie() const { return m_movie; }

protected:
    MovieDialog(QWidget *parent, const QString &objectName, const QString &title,
                const QString &text1, const QString &text2, const QString &moviePath);

private:
    QLabel *m_textLabel1;
    QLabel *m_movieLabel;
    QLabel *m_textLabel2;
    QMovie *m_movie;
};

// "How To Reconnect Items", shown once after the user deleted a connection.
class ConnectionMovieDlg : public MovieDialog
{
    Q_OBJECT

public:
    explicit ConnectionMovieDlg(QWidget *parent);
};

// "How To Add Transforms", shown once when the first input stands alone on the canvas.
class TransformMovieDlg : public MovieDialog
{
    Q_OBJECT

public:
    explicit TransformMovieDlg(QWidget *parent);
};
