/*
 * Builds the shared data module: three named queries on the store session's connection, with
 * itself published in the global ShareDM that the free helpers read. It also registers the failure
 * context. The destructor closes the queries and clears the global only while it still points
 * here.
 */
#include "ShareDM.h"

#include "ClosedPeriods.h"
#include "DatabaseErrors.h"
#include "StoreSession.h"

TShareDM* ShareDM = nullptr;

TShareDM::TShareDM(QObject* parent)
    : QObject(parent), ADOConnection1(StoreSession::instance()), ADOQueryTemp1(ADOConnection1, this),
      ADOQueryTemp2(ADOConnection1, this), ADOQueryLookup(ADOConnection1, this)
{
    setObjectName(QStringLiteral("ShareDM"));
    ADOQueryTemp1.setObjectName(QStringLiteral("ADOQueryTemp1"));
    ADOQueryTemp2.setObjectName(QStringLiteral("ADOQueryTemp2"));
    ADOQueryLookup.setObjectName(QStringLiteral("ADOQueryLookup"));
    ShareDM = this;
    // The failure context gets two callbacks: the shown text of every closed period, and the
    // database file path, which is empty when the connection is on a server.
    SetFailureContext({[] {
                           QStringList shown;
                           for (const ClosedPeriod& period : ClosedPeriods::all())
                               shown << period.shown();
                           return shown;
                       },
                       [this] {
                           return ADOConnection1.server() ? QString() : ADOConnection1.databasePath();
                       }});
}

TShareDM::~TShareDM()
{
    ADOQueryTemp1.close();
    ADOQueryTemp2.close();
    ADOQueryLookup.close();
    // Only the registered instance clears the context and pointer, so destroying an older module
    // leaves a newer one in place.
    if (ShareDM == this) {
        SetFailureContext({});
        ShareDM = nullptr;
    }
}
