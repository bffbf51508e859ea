/*
 * Factory functions create the forms' controls under a parent that owns them, each with the object
 * name, cursor, format or focus rule the dialogs rely on. Further helpers size, title, lift limits
 * and place whole windows. None of them keeps state; each call builds or changes only the widgets
 * it is given.
 */
#include "FormWidgets.h"

#include "ListControls.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QPushButton* SpeedButton(const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Clearing autoDefault and default keeps Enter from pressing this button, and with NoFocus it
    // can never be the focused button that Space activates.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* GlyphButton(const QString& caption, const QString& name, QStyle::StandardPixmap picture,
                         QWidget* parent)
{
    // The icon comes from the parent's style, so the parent must not be null here, as in
    // PictureLabel.
    auto* button = new QPushButton(parent->style()->standardIcon(picture), caption, parent);
    button->setObjectName(name);
    button->setFixedSize(105, 41);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QComboBox* FreeTextCombo(const QString& name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // NoInsert keeps typed text out of the list; the text is read back as currentText without
    // becoming an item.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QDateEdit* DatePicker(const QString& name, QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(u"yyyy-MM-dd"_s);
    return picker;
}

QLabel* PictureLabel(QStyle::StandardPixmap picture, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(parent->style()->standardIcon(picture).pixmap(size, size));
    return label;
}

QWidget* LabelledInput(const QString& caption, QWidget* input, QStyle::StandardPixmap picture,
                       int pictureSize, QWidget* parent, const QString& labelName)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* title = new QHBoxLayout;
    title->addWidget(PictureLabel(picture, pictureSize, box));
    auto* label = new QLabel(caption, box);
    label->setObjectName(labelName);
    title->addWidget(label, 1);
    layout->addLayout(title);
    layout->addWidget(input);
    return box;
}

void SetUpDialog(QDialog* dialog, const QString& name, const QString& caption, const QSize& clientSize)
{
    dialog->setObjectName(name);
    dialog->setWindowTitle(caption);
    dialog->setFont(FormFont());
    // The size is fixed, so the clerk cannot resize the dialog; clientSize becomes the widget's
    // whole size.
    dialog->setFixedSize(clientSize);
}

void SetDialogTitleBar(QWidget* window)
{
    // Setting the flags replaces all earlier ones, so no maximize box appears. On a visible
    // window, setWindowFlags hides it, so call this before showing.
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
}

void LiftTextLimit(QWidget* form)
{
    // Far beyond what a field keeps (Query::LongestText), and still a size a box handles at once.
    constexpr int Pasted = 1 << 20;
    // The form may itself be a line edit, which findChildren would miss because it searches only
    // children.
    if (auto* box = qobject_cast<QLineEdit*>(form))
        box->setMaxLength(Pasted);
    for (QLineEdit* box : form->findChildren<QLineEdit*>())
        box->setMaxLength(Pasted);
}

void FitOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    // availableGeometry leaves out taskbars and docks, so the window fits beside them.
    const QRect free = screen->availableGeometry();
    // The frame the window manager adds is known only once shown; what it takes is kept free.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    // For example, a free area of 1024 × 738 and a frame of 8 × 30 leave 1016 × 708, so a 1100 ×
    // 700 window becomes 1016 × 700.
    const QSize room = free.size() - frame;
    window->resize(std::min(window->width(), room.width()), std::min(window->height(), room.height()));
    const QRect placed(QPoint(0, 0), window->frameGeometry().size());
    // move() places the frame's top-left, so the offset is taken from the frame's size: its centre
    // lands on the free area's centre.
    window->move(free.center() - placed.center());
}
