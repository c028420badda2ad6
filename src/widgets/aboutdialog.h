#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// Product, version, build, rows processed and the libraries in use.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent);

    QString productText() const;
    QString processedText() const;
    QString licensingText() const;

    // "Quarrow for Linux (64 bit)".
    static QString productLine();
    // HTML list of the libraries linked, with the versions in use.
    static QString librariesHtml();

private:
    QLineEdit *m_productLineEdit;
    QLineEdit *m_versionLineEdit;
    QLineEdit *m_buildLineEdit;
    QLineEdit *m_processedLineEdit;
    QLabel *m_licensingLabel;
};
