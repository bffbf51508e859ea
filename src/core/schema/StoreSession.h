#pragma once

#include "ConnectionSetup.h"

#include <QString>
#include <QVariantList>

// What a Qirvo store needs on each connection: on a server, the schema checked and brought to the
// newest version; on the file, the program's own functions the statements use. Then the session
// the change log and the account rules read: the account, and nothing kept out of the log.
class StoreSession : public ConnectionSetup
{
public:
    // The one setup every connection of the program uses.
    static const StoreSession& instance();

    void connected(Connection& connection) const override;
    void startSession(Connection& connection) const override;

    // A statement on the session's part of the change log (the account, the quiet flag). Throws
    // QirvoError.
    static void run(const Connection& connection, const QString& sql, const QVariantList& values = {});
};
