#pragma once

#include <QString>

// The settings store: the user's own INI file (~/.config/Qirvo/Qirvo.ini), so that a second
// installation or another user of the computer never proposes this one's backup folder; in it
// SettingsKey is a group. Tests point it elsewhere.
class SettingsStore
{
public:
    static QString storePath();
    static void setStorePathForTesting(const QString& path);

private:
    static QString s_storePath;
};
