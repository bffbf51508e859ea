#pragma once

#include <QString>
#include <QStringList>

// The rows that carry a worker's name.
struct WorkerRows
{
    int entries = 0;
    int rewards = 0;
    // Rows of the working payroll; a paid payroll keeps the name it was paid under.
    int payrollRows = 0;
    bool any() const { return entries + rewards + payrollRows > 0; }
};

// The checks and lists behind the roster grid.
class Query;

class RosterRules
{
public:
    // Opens the roster, to be edited in place.
    static void openRoster(Query& roster);
    // What a rename carries to the new name (the database does it, in the rename's statement).
    static WorkerRows rowsOf(const QString& name);
    // The entries and rewards no closed period covers: deleting the worker would leave them unpaid.
    static WorkerRows unpaidWorkOf(const QString& name);
    // Whether a worker of that name exists, letter case aside.
    static bool nameTaken(const QString& name);
    // Every work-type name once, letter case aside, in the order the names were first entered.
    static QStringList workTypeNames();
};
