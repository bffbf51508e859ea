/*
 * Decides which server, if any, this run works on. It tries the --database option first, then
 * database/url in the program folder's Qirvo.ini, then the same key in the user's settings store.
 * std::nullopt means none is named. A bad address throws; one read from an ini file names that
 * file in the message.
 */
#include "StoreChoice.h"

#include "QirvoError.h"
#include "SettingsStore.h"

#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

std::optional<ServerAddress> StoreChoice::read(const QStringList& arguments, const QString& programFolder)
{
    const qsizetype option = arguments.indexOf(u"--database"_s);
    if (option >= 0) {
        // --database as the last argument is an error, not a fallback to the ini files.
        if (option + 1 >= arguments.size())
            throw QirvoError(
                u"选项 --database 后面应当写数据库地址，例如 postgresql://用户名@服务器/数据库名。"_s);
        return ServerAddress::parse(arguments[option + 1]);
    }
    // The program folder's file names the server for every user of that installation; the user's
    // own settings name it for her alone.
    for (const QString& iniPath : {programFolder + u"Qirvo.ini"_s, SettingsStore::storePath()}) {
        if (!QFileInfo::exists(iniPath))
            continue;
        const QSettings ini(iniPath, QSettings::IniFormat);
        const QString url = ini.value(u"database/url"_s).toString().trimmed();
        // A missing file or empty url moves on to the next file, but an unparsable one stops the
        // search with an error.
        if (url.isEmpty())
            continue;
        try {
            return ServerAddress::parse(url);
        } catch (const QirvoError& error) {
            throw QirvoError(u"%1 中的数据库地址有误：\n%2"_s.arg(iniPath, error.message()));
        }
    }
    return std::nullopt;
}
