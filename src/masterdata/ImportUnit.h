#pragma once

class QWidget;

// 导入员工 and 导入工种: ask for the file, show what will happen to each row, and write with progress
// and 取消. True when rows were written, so the list is read again.
bool ImportRosterFromFile(QWidget* parent);
bool ImportWorkTypesFromFile(QWidget* parent);
