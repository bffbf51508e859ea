/*
 * Supplies the build's version and the user guide's location, and builds the 关于 dialog from them.
 * The dialog also names the database the caller passes and the settings file's path, in one
 * selectable label with a close button.
 */
#include "AboutUnit.h"

#include "FormWidgets.h"
#include "SettingsStore.h"
#include "ShareDMUnit.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString QirvoVersion()
{
    // QIRVO_VERSION comes from the build and must expand to a string literal for QStringLiteral to
    // take it.
    return QStringLiteral(QIRVO_VERSION);
}

QString UserGuidePath()
{
    const QString installed = u"/usr/share/doc/qirvo/使用说明.md"_s;
    // The installed guide comes first; otherwise the path inside the source tree is returned,
    // whether or not that file exists.
    if (QFile::exists(installed))
        return installed;
    return QStringLiteral(QIRVO_SOURCE_DIR "/docs/使用说明.md");
}

TAboutfrm::TAboutfrm(const QString& store, QWidget* parent) : FixedDialog(parent)
{
    SetUpDialog(this, u"Aboutfrm"_s, u"关于"_s, QSize(520, 300));
    SetDialogTitleBar(this);
    lblText = new QLabel(this);
    lblText->setObjectName(u"lblText"_s);
    lblText->setWordWrap(true);
    // Selectable so the clerk can copy the database, settings and guide paths shown below.
    lblText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblText->setText(u"Qirvo 计件工资管理软件  版本 %1\n\n"
                     u"本软件是自由软件，按 GNU 通用公共许可证第 3 版或更新版本（GPL-3.0-or-later）发布，"
                     u"不提供任何担保。\n\n"
                     u"正在使用的数据库：%2\n"
                     u"设置保存在：%3\n"
                     u"使用说明：%4"_s.arg(QirvoVersion(), store,
                                           QDir::toNativeSeparators(SettingsStore::storePath()),
                                           QDir::toNativeSeparators(UserGuidePath())));
    auto* close = SpeedButton(u"关闭"_s, u"btnClose"_s, this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblText, 1);
    layout->addLayout(buttons);
}
