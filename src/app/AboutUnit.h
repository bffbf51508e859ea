#pragma once

#include "FixedDialog.h"

class QLabel;

// 关于: the version, the licence, the database in use and where the settings and the guide are.
class TAboutfrm : public FixedDialog
{
    Q_OBJECT

public:
    // store: the database in use as the main window's caption names it.
    TAboutfrm(const QString& store, QWidget* parent = nullptr);

    QLabel* lblText;
};

// The version the build was made as.
QString QirvoVersion();
// Where the Chinese user guide is: installed with the package, or in the source tree beside a build.
QString UserGuidePath();
