/*
 * Registers scalar functions on an SQLite connection so the statements can call Round, InStr and
 * qirvo_titled. Each handler returns SQL null when an argument it reads is null; otherwise it
 * converts the SQLite values, calls the shared C++ helper and sets the result on the context.
 */
#include "FileFunctions.h"

#include "ChangeLogSchema.h"
#include "Rounding.h"

#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace {

void roundFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // argv[1] exists only for the two-argument registration, so argc is tested before it is read.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL ||
        (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
        sqlite3_result_null(context);
        return;
    }
    const int decimals = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    sqlite3_result_double(context, roundHalfEven(sqlite3_value_double(argv[0]), decimals));
}

// sqlite3_value_text is called before sqlite3_value_bytes, so the byte count is that of the UTF-8
// text just produced.
QString textOf(sqlite3_value* value)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(bytes, sqlite3_value_bytes(value));
}

void inStrFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The result is one-based, and 0 when the needle is absent. InStr('Abc', 'B') finds index 1
    // and returns 2; a missing needle gives -1 + 1 = 0.
    const QString haystack = textOf(argv[0]);
    const QString needle = textOf(argv[1]);
    // As in Basic: nothing is found in an empty text, and an empty text is found at the start of any other.
    sqlite3_result_int(context,
                       haystack.isEmpty() ? 0 : int(haystack.indexOf(needle, 0, Qt::CaseInsensitive)) + 1);
}

void titledFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray titled = ChangeLogSchema::titledFields(textOf(argv[0])).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since titled is freed when the function
    // returns.
    sqlite3_result_text(context, titled.constData(), int(titled.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerSqlFunctions(sqlite3* handle)
{
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(handle, "Round", 1, flags, nullptr, roundFunction, nullptr, nullptr);
    sqlite3_create_function(handle, "Round", 2, flags, nullptr, roundFunction, nullptr, nullptr);
    sqlite3_create_function(handle, "InStr", 2, flags, nullptr, inStrFunction, nullptr, nullptr);
    sqlite3_create_function(handle, "qirvo_titled", 1, flags, nullptr, titledFunction, nullptr, nullptr);
}
