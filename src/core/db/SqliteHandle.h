#pragma once

class QSqlDatabase;
struct sqlite3;

// The SQLite connection behind an open database; null when its driver is not SQLite's.
sqlite3* SqliteHandleOf(const QSqlDatabase& database);
