#include "SettingsStore.h"

#include "QirvoError.h"
#include "ShareDMUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QString SettingsIniPath;
QString SettingsStore::s_storePath;

namespace {

QString storeKey(const QString& name)
{
    return QString(SettingsKey).replace(u'\\', u'/') + u'/' + name;
}

QString fallbackKey(const QString& name)
{
    return u"Setting/"_s + name;
}

// Drops a setting from the file beside the program once the store holds a newer one. Where
// that file cannot be changed it keeps the older value, which then reads back until the next
// successful write to the file; nothing better can be done without the right to write it.
void forgetFallback(const QString& name)
{
    if (SettingsIniPath.isEmpty() || !QFile::exists(SettingsIniPath))
        return;
    QSettings fallback(SettingsIniPath, QSettings::IniFormat);
    if (!fallback.contains(fallbackKey(name)) || !fallback.isWritable())
        return;
    fallback.remove(fallbackKey(name));
    fallback.sync();
}

// The user's folder of that kind without a trailing separator; home when there is none.
QString standardFolderOrHome(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    if (!folder.isEmpty() && QDir(folder).exists())
        return QDir::cleanPath(folder);
    return QDir::cleanPath(QDir::homePath());
}

} // namespace

QString SettingsStore::storePath()
{
    if (!s_storePath.isEmpty())
        return s_storePath;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Qirvo/Qirvo.ini"_s;
}

void SettingsStore::setStorePathForTesting(const QString& path)
{
    s_storePath = path;
}

void WriteSetting(const QString& name, const QString& value)
{
    {
        QSettings store(SettingsStore::storePath(), QSettings::IniFormat);
        if (store.isWritable()) {
            store.setValue(storeKey(name), value);
            store.sync();
            if (store.status() == QSettings::NoError) {
                forgetFallback(name);
                return;
            }
        }
    }
    QSettings fallback(SettingsIniPath, QSettings::IniFormat);
    fallback.setValue(fallbackKey(name), value);
    fallback.sync();
    if (SettingsIniPath.isEmpty() || fallback.status() != QSettings::NoError)
        throw QirvoError(
            u"无法保存设置，设置文件不能写入：\n%1"_s.arg(QDir::toNativeSeparators(SettingsIniPath)));
}

QString ReadSetting(const QString& name)
{
    // The file beside the program holds a setting only while it is newer than the store's:
    // written when the store could not be, and forgotten when the store is written again.
    if (!SettingsIniPath.isEmpty()) {
        const QString written =
            QSettings(SettingsIniPath, QSettings::IniFormat).value(fallbackKey(name)).toString();
        if (!written.isEmpty())
            return written;
    }
    const QSettings store(SettingsStore::storePath(), QSettings::IniFormat);
    const QVariant stored = store.value(storeKey(name));
    if (store.status() == QSettings::NoError && stored.typeId() == QMetaType::QString &&
        !stored.toString().isEmpty())
        return stored.toString();
    return {};
}

QString GetDesktopDir()
{
    return standardFolderOrHome(QStandardPaths::DesktopLocation);
}

QString ProposedFolder(const QString& setting)
{
    if (const QString last = ReadSetting(setting); !last.isEmpty() && QDir(last).exists())
        return last;
    return standardFolderOrHome(QStandardPaths::DocumentsLocation);
}

void RememberFolder(const QString& setting, const QString& savedFile)
{
    WriteSetting(setting, QFileInfo(savedFile).absolutePath());
}
