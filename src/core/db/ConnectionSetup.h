#pragma once

class Connection;

// What a connection does beyond connecting, given by the layer that knows the schema: the data
// layer talks to any store, the schema says what a Qirvo store must hold.
class ConnectionSetup
{
public:
    virtual ~ConnectionSetup() = default;
    // Right after every (re)connection: the store checked and made ready for the statements.
    // Throws QirvoError, the connection then being closed again.
    virtual void connected(Connection& connection) const = 0;
    // After connected(), and again whenever the account changes: what the session carries for
    // the database's own rules. Throws QirvoError.
    virtual void startSession(Connection& connection) const = 0;
};
