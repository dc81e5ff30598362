/*
 * Shows the schedule problems of the current database as a tab whose title carries their count. A
 * change signal from the EditorContext starts a timer, and its timeout runs Refresh, which
 * computes the list anew, hands it to the model, restores the current row and updates the title.
 * The model holds the only copy of the list, so the count, the tab colour and the double click all
 * read from it. A double click leaves as a jumpToEntry signal, so this view needs no knowledge of
 * the other tabs.
 */
#include "ProblemsView.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "schedule/ScheduleProblems.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <vector>

// The rows of the view: one problem each, its severity and its message.
class ProblemsModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetProblems(std::vector<ScheduleProblem> problems)
    {
        // The reset brackets the swap so that attached views drop their indexes and read the row
        // count again; replacing the vector outside it would leave them with rows that may no
        // longer exist.
        beginResetModel();
        m_Problems = std::move(problems);
        endResetModel();
    }
    // Unchecked access: the caller must pass a row from 0 to rowCount() - 1.
    const ScheduleProblem& At(int row) const { return m_Problems[static_cast<size_t>(row)]; }
    const std::vector<ScheduleProblem>& All() const { return m_Problems; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A table has no child rows, so a valid parent gets 0; otherwise the tree view would offer
        // problems beneath problems.
        return parent.isValid() ? 0 : static_cast<int>(m_Problems.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return QVariant();
        const ScheduleProblem& p = At(index.row());
        if (index.column() == 0) {
            if (role == Qt::DisplayRole)
                return SeverityText(p.severity);
            if (role == Qt::DecorationRole)
                return QApplication::style()->standardIcon(SeverityIcon(p.severity));
        } else if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            // The tooltip repeats the message, so a text cut off by the column width can still be
            // read in full.
            return QString::fromUtf8(p.message.data(), static_cast<qsizetype>(p.message.size()));
        }
        return QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QVariant();
        return section == 0 ? QStringLiteral("Severity") : QStringLiteral("Problem");
    }

private:
    static QString SeverityText(ProblemSeverity s)
    {
        switch (s) {
        case ProblemSeverity::Error:
            return QStringLiteral("Error");
        case ProblemSeverity::Warning:
            return QStringLiteral("Warning");
        case ProblemSeverity::Info:
            return QStringLiteral("Info");
        }
        // Reached only by a value outside the three enumerators.
        return QString();
    }
    static QStyle::StandardPixmap SeverityIcon(ProblemSeverity s)
    {
        switch (s) {
        case ProblemSeverity::Error:
            return QStyle::SP_MessageBoxCritical;
        case ProblemSeverity::Warning:
            return QStyle::SP_MessageBoxWarning;
        case ProblemSeverity::Info:
            break;
        }
        return QStyle::SP_MessageBoxInformation;
    }

    std::vector<ScheduleProblem> m_Problems;
};

ProblemsView::ProblemsView(EditorContext& ctx, QTabWidget* tabs) : QWidget(tabs), m_Ctx(ctx), m_pTabs(tabs)
{
    setObjectName(QStringLiteral("m_tabProblems"));
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setObjectName(QStringLiteral("m_ProblemsLayout"));
    m_pLayout->setContentsMargins(0, 0, 0, 0);

    m_pModel = new ProblemsModel(this);
    m_ProblemsList = new QTreeView(this);
    m_ProblemsList->setObjectName(QStringLiteral("m_ProblemsList"));
    m_ProblemsList->setModel(m_pModel);
    m_ProblemsList->setRootIsDecorated(false);
    m_ProblemsList->setUniformRowHeights(true); // thousands of rows in a large programme
    m_ProblemsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ProblemsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ProblemsList->header()->setStretchLastSection(true);
    m_ProblemsList->setColumnWidth(0, 110);
    m_pLayout->addWidget(m_ProblemsList);
    // An empty page would look like one that failed to fill.
    m_NoProblemsLabel = new QLabel(QStringLiteral("No problems found."), this);
    m_NoProblemsLabel->setObjectName(QStringLiteral("m_NoProblemsLabel"));
    m_NoProblemsLabel->setAlignment(Qt::AlignCenter);
    m_pLayout->addWidget(m_NoProblemsLabel);

    m_pRefreshTimer = new QTimer(this);
    // Single shot, so one change leads to one refresh and not to a repeating one.
    m_pRefreshTimer->setSingleShot(true);
    m_pRefreshTimer->setInterval(kRefreshDelayMs);
    connect(m_pRefreshTimer, &QTimer::timeout, this, &ProblemsView::Refresh);
    connect(&m_Ctx, &EditorContext::conferenceChanged, this, &ProblemsView::ScheduleRefresh);
    connect(m_ProblemsList, &QTreeView::doubleClicked, this, &ProblemsView::problemsDoubleClicked);

    // The page must be in the tab widget before UpdateTitle, which finds its tab through
    // indexOf(this). The model is still empty here, so the title starts as "Problems (0)".
    tabs->addTab(this, QString());
    UpdateTitle();
}

void ProblemsView::Refresh()
{
    // A direct call also covers a refresh that is still waiting, so the pending one is dropped.
    m_pRefreshTimer->stop();
    const ConferenceDB* db = m_Ctx.GetDB();
    std::vector<ScheduleProblem> problems = db ? FindScheduleProblems(*db) : std::vector<ScheduleProblem>();

    // The problem the user was on stays current while it is still there.
    std::string current;
    // Must be read before SetProblems: the model reset clears the view's current index, and the
    // row number refers to the old list. The message serves as the key because rows shift: a
    // problem at row 5 moves to row 3 when two above it are solved. Among equal messages the first
    // row wins.
    const QModelIndex at = m_ProblemsList->currentIndex();
    if (at.isValid())
        current = m_pModel->At(at.row()).message;
    m_pModel->SetProblems(std::move(problems));
    if (!current.empty())
        for (int row = 0; row < m_pModel->rowCount(); ++row)
            if (m_pModel->At(row).message == current) {
                m_ProblemsList->setCurrentIndex(m_pModel->index(row, 0));
                break;
            }
    UpdateTitle();
    // Emitted last, so receivers find the new rows and title in place.
    emit refreshed();
}

void ProblemsView::ScheduleRefresh()
{
    // Starting a running timer restarts its delay, so a burst of changes costs one search, made
    // once kRefreshDelayMs have passed without another change.
    m_pRefreshTimer->start();
}

const std::vector<ScheduleProblem>& ProblemsView::Problems() const
{
    // The reference points into the model; the next Refresh replaces the contents, so copy what
    // must outlast it.
    return m_pModel->All();
}

int ProblemsView::ProblemCount() const
{
    return m_pModel->rowCount();
}

void ProblemsView::UpdateTitle()
{
    const int tab = m_pTabs->indexOf(this);
    m_pTabs->setTabText(tab, QStringLiteral("Problems (%1)").arg(ProblemCount()));
    // Errors are the one alarm on screen: red in the tab bar, seen from every tab. An invalid colour is the
    // bar's own.
    // Errors come first.
    const bool errors = ProblemCount() > 0 && m_pModel->At(0).severity == ProblemSeverity::Error;
    m_pTabs->tabBar()->setTabTextColor(tab, errors ? QColor(Qt::red) : QColor());
    // Exactly one of the list and the label is visible at a time.
    const bool empty = ProblemCount() == 0;
    m_ProblemsList->setVisible(!empty);
    m_NoProblemsLabel->setVisible(empty);
}

void ProblemsView::problemsDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const ScheduleProblem& p = m_pModel->At(index.row());
    // The jump goes to the first entry, even if the problem names several; a problem without
    // entries has no target, and front() on its empty list would be undefined.
    if (!p.entries.empty())
        emit jumpToEntry(QString::fromLatin1(TableName(p.entries.front().table)), p.entries.front().index);
}
