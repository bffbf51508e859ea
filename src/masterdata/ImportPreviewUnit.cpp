/*
 * Shows an import's plan before anything is written. The dialog calls the planner with the chosen
 * handling of existing rows and counts the added, existing and refused rows. It puts the plan into
 * PlanModel, which serves it to the table as four columns with refused rows in red. showCounts
 * turns the counts and the good-only box into the summary and decides whether 导入 is enabled. After
 * an accept, the caller reads existing() so that it writes with the same choice the plan showed.
 */
#include "ImportPreviewUnit.h"

#include "HandlerGuard.h"
#include "ListControls.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The planned rows as the preview's table shows them: 行号, the row's name, 处理, 原因.
class PlanModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A full reset makes the view drop its selection and reread every row, since each replan
    // replaces the whole plan.
    void setRows(QList<PlannedRow> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: only the invisible root has children.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const QStringList titles{u"行号"_s, u"名称"_s, u"处理"_s, u"原因"_s};
        // value() gives an empty QVariant for any section past the four titles.
        return titles.value(section);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const PlannedRow& row = m_rows[index.row()];
        // The role is checked before the column, so the red colour reaches every column of a
        // refused row.
        if (role == Qt::ForegroundRole && row.action == ImportAction::Refused)
            return QColor(Qt::red);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return row.line;
        case 1:
            return row.shown;
        case 2:
            return ImportActionShown(row.action);
        default:
            // Column 3, and any later column, shows the reason.
            return row.reason;
        }
    }

private:
    QList<PlannedRow> m_rows;
};

TImportPreviewfrm::TImportPreviewfrm(const QString& subject, Planner planner, QWidget* parent)
    : QDialog(parent), m_subject(subject), m_planner(std::move(planner))
{
    setObjectName(u"ImportPreviewfrm"_s);
    setWindowTitle(u"导入%1——预览"_s.arg(subject));
    setFont(FormFont());
    resize(720, 520);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(u"lblSummary"_s);
    lblSummary->setWordWrap(true);
    cbxExisting = new QComboBox(this);
    cbxExisting->setObjectName(u"cbxExisting"_s);
    cbxExisting->addItems(
        {u"已存在的%1：跳过"_s.arg(subject), u"已存在的%1：用文件中的内容更新"_s.arg(subject)});
    m_model = new PlanModel(this);
    grdRows = new QTableView(this);
    grdRows->setObjectName(u"grdRows"_s);
    grdRows->setModel(m_model);
    grdRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRows->verticalHeader()->hide();
    // Rows as close as the program's lists: a long file shows many at once.
    grdRows->verticalHeader()->setDefaultSectionSize(grdRows->fontMetrics().height() + 6);
    grdRows->horizontalHeader()->setStretchLastSection(true);
    grdRows->setColumnWidth(0, 60);
    grdRows->setColumnWidth(1, 180);
    grdRows->setColumnWidth(2, 110);
    chkGoodOnly = new QCheckBox(u"只导入无误的行"_s, this);
    chkGoodOnly->setObjectName(u"chkGoodOnly"_s);
    btnImport = new QPushButton(u"导入"_s, this);
    btnImport->setObjectName(u"btnImport"_s);
    btnCancel = new QPushButton(u"取消"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);

    auto* options = new QHBoxLayout;
    options->addWidget(cbxExisting);
    options->addStretch();
    options->addWidget(chkGoodOnly);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSummary);
    layout->addLayout(options);
    layout->addWidget(grdRows);
    layout->addLayout(buttons);

    // Changing the choice asks the planner again, because whether an existing row is skipped or
    // updated is part of each row's action.
    connect(cbxExisting, &QComboBox::currentIndexChanged, this,
            [this] { runHandler(this, [this] { replan(); }); });
    // Choosing the good rows changes what may be written, not the plan.
    connect(chkGoodOnly, &QCheckBox::toggled, this, [this] { runHandler(this, [this] { showCounts(); }); });
    connect(btnImport, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The first plan is made in the constructor, so the summary and the buttons are right as soon
    // as the dialog opens; the planner must already work at this point.
    replan();
}

WhenExisting TImportPreviewfrm::existing() const
{
    return cbxExisting->currentIndex() == 1 ? WhenExisting::Update : WhenExisting::Skip;
}

void TImportPreviewfrm::replan()
{
    QList<PlannedRow> rows = m_planner(existing());
    // The counts are rebuilt from zero each time, so they match the rows handed to the model
    // below.
    m_added = m_existing = m_refused = 0;
    for (const PlannedRow& row : std::as_const(rows)) {
        m_added += row.action == ImportAction::Add ? 1 : 0;
        // Skip and Update both count as existing; which of the two applies is read from the combo
        // box when the counts are shown.
        m_existing += row.action == ImportAction::Skip || row.action == ImportAction::Update ? 1 : 0;
        m_refused += row.action == ImportAction::Refused ? 1 : 0;
    }
    m_model->setRows(std::move(rows));
    showCounts();
}

void TImportPreviewfrm::showCounts()
{
    const bool updating = existing() == WhenExisting::Update;
    QString summary =
        u"文件中共 %1 个%2：新增 %3 个，已存在 %4 个（%5），有误 %6 个。"_s.arg(m_model->rowCount())
            .arg(m_subject)
            .arg(m_added)
            .arg(m_existing)
            .arg(updating ? u"更新"_s : u"跳过"_s)
            .arg(m_refused);
    if (m_refused > 0 && !chkGoodOnly->isChecked())
        summary += u"\n有误的行以红字列出，原因见右列。请改正文件后重新导入，或勾选“只导入无误的行”。"_s;
    lblSummary->setText(summary);
    // The good-only box can only be ticked when some row is refused.
    chkGoodOnly->setEnabled(m_refused > 0);
    // Rows that will be written: the added ones, plus the existing ones only when updating. For
    // example, 5 added, 3 existing and 2 refused give 8 when updating and 5 when skipping, and
    // with refused rows 导入 also needs the good-only box ticked.
    const int written = m_added + (updating ? m_existing : 0);
    btnImport->setEnabled(written > 0 && (m_refused == 0 || chkGoodOnly->isChecked()));
}
