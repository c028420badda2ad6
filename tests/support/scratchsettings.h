#pragma once

// A settings store in a fresh temporary folder, installed as the application's settings
// while the object lives, so that tests never read or write the user's own settings.

#include "app/settings.h"

#include <QTemporaryDir>

class ScratchSettings
{
public:
    ScratchSettings() : m_settings(m_dir.filePath(QStringLiteral("quarrow.ini")))
    {
        setStandaloneSettings(&m_settings);
    }
    ~ScratchSettings() { setStandaloneSettings(nullptr); }
    ScratchSettings(const ScratchSettings &) = delete;
    ScratchSettings &operator=(const ScratchSettings &) = delete;

    // False when the temporary folder could not be made.
    bool isValid() const { return m_dir.isValid(); }
    // The temporary folder, removed with this object.
    QString path() const { return m_dir.path(); }
    // The path of `name` inside the temporary folder.
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    Settings &settings() { return m_settings; }

private:
    // Declared first: the folder outlives the store that writes into it.
    QTemporaryDir m_dir;
    Settings m_settings;
};
