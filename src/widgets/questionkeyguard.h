#pragma once

// A key that raises a question is spent on it: Enter typed in a cell or field may finish an
// edit that asks the user something (replace a file, which sheet, which file type) in a modal
// box. Qt then goes on delivering that same key press to the field's parents once the box is
// closed, so that a dialog behind it would take the Enter as its own (close, accept, press its
// default button). The guard, an application-wide event filter, stops that key press from
// going any further once a modal window was shown while it was being delivered.

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

class QuestionKeyGuard : public QObject
{
    Q_OBJECT

public:
    // Installs the one guard of the application (the first call does; later calls do nothing).
    // Without an application object nothing is installed.
    static void install();

    // Use install(): one filter serves the whole application.
    explicit QuestionKeyGuard(QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The key press being delivered, the widget it reached last and the number of modal
    // windows shown before it was first delivered.
    struct Delivery {
        const QKeyEvent *event = nullptr;
        ulong timestamp = 0;
        int key = 0;
        QPointer<QWidget> lastReceiver;
        quint64 modalsShown = 0;
    };
    static constexpr int KeptDeliveries = 8;

    Delivery *deliveryOf(const QKeyEvent *event, QWidget *receiver);

    Delivery m_deliveries[KeptDeliveries];
    int m_next = 0;
    quint64 m_modalsShown = 0;
};
