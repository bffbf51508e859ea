#pragma once

#include <QStringList>

// What the file's database holds for its accounts, from version 5 on: the last account that may
// manage keeps its right and is not deleted. The session adds that nobody deletes the account he
// is logged in as.
namespace AccountSchema {
QStringList fileVersion5();
QStringList fileSession();
} // namespace AccountSchema
