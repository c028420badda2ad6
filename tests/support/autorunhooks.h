#pragma once

// Window hooks for panel tests: Auto run as the test sets it, no document, no window.

#include "app/windowhooks.h"

class AutoRunHooks : public WindowHooks
{
public:
    explicit AutoRunHooks(bool autoRun = true) : autoRun(autoRun) { setWindowHooks(this); }
    ~AutoRunHooks() override { setWindowHooks(nullptr); }
    AutoRunHooks(const AutoRunHooks &) = delete;
    AutoRunHooks &operator=(const AutoRunHooks &) = delete;

    bool isAutoRunChecked() const override { return autoRun; }
    QString documentPath() const override { return QString(); }
    void clearAllItemData() override {}
    bool saveAutoRecoveryFile() override { return false; }
    QWidget *dialogParent() override { return nullptr; }

    bool autoRun;
};
