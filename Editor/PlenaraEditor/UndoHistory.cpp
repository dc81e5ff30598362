#include "UndoHistory.h"

#include "ConferenceDB.h"
#include "DatabaseSnapshot.h"
#include "PlenaraAssert.h"
#include "Prompts.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QWidget>
#include <QtDebug>

namespace {
// A label or button text as a name: without its mnemonic marks, a closing colon or an ellipsis.
QString CleanText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    text = text.trimmed();
    for (const QString& tail : {QStringLiteral("..."), QStringLiteral(":")})
        if (text.endsWith(tail))
            text = text.left(text.size() - tail.size()).trimmed();
    return text;
}

// The label that names field `w`: its buddy, else the label left of it in its grid or form.
QString FieldName(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return CleanText(b->text());
    for (QLabel* label : w->window()->findChildren<QLabel*>())
        if (label->buddy() == w)
            return CleanText(label->text());
    if (QWidget* parent = w->parentWidget()) {
        if (auto* form = qobject_cast<QFormLayout*>(parent->layout())) {
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(w)))
                return CleanText(label->text());
        } else if (auto* grid = qobject_cast<QGridLayout*>(parent->layout())) {
            const int at = grid->indexOf(w);
            int row = 0, column = 0, rows = 0, columns = 0;
            if (at >= 0) {
                grid->getItemPosition(at, &row, &column, &rows, &columns);
                QLayoutItem* left = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
                if (auto* label = left ? qobject_cast<QLabel*>(left->widget()) : nullptr)
                    return CleanText(label->text());
            }
        }
    }
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    return w->objectName();
}

// The title of the tab page that holds `w`, or empty.
QString TabTitleOf(QWidget* w)
{
    for (QWidget* page = w; page; page = page->parentWidget()) {
        QWidget* stack = page->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(page) >= 0)
            return CleanText(tabs->tabText(tabs->indexOf(page)));
    }
    return QString();
}

// The window a widget belongs to, with a popup counted as part of the window of the widget that opened it.
QWidget* TopOf(QWidget* w)
{
    QWidget* top = w->window();
    while (top->windowType() == Qt::Popup && top->parentWidget())
        top = top->parentWidget()->window();
    return top;
}
} // namespace

UndoHistory::UndoHistory(QWidget* window, std::function<ConferenceDB*()> db, Restored restored)
    : m_pWindow(window), m_DB(std::move(db)), m_Restored(std::move(restored))
{
    m_PauseTimer.setSingleShot(true);
    m_PauseTimer.setInterval(kTypingPauseMs);
    m_EndTimer.setSingleShot(true);
    connect(&m_PauseTimer, &QTimer::timeout, this, &UndoHistory::EndStepWhenSafe);
    connect(&m_EndTimer, &QTimer::timeout, this, &UndoHistory::EndStepWhenSafe);
    // Leaving a field or control ends its run, once whatever moved the focus has finished.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        const bool inside = now && m_InputWidget && (now == m_InputWidget || m_InputWidget->isAncestorOf(now));
        if (!inside && IsEntry(m_InputWidget))
            m_InputWidget = nullptr;
        const bool inRun = now && m_OpenWidget && (now == m_OpenWidget || m_OpenWidget->isAncestorOf(now));
        if (m_bOpen && m_bOpenIsRun && !inRun)
            m_EndTimer.start(0);
    });
    qApp->installEventFilter(this);
}

UndoHistory::~UndoHistory()
{
    qApp->removeEventFilter(this);
}

bool UndoHistory::IsTextField(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

bool UndoHistory::IsEntry(const QWidget* w)
{
    return IsTextField(w) || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w);
}

QWidget* UndoHistory::EntryOf(QObject* o) const
{
    if (!o || !o->isWidgetType())
        return nullptr;
    // The line edit inside a spin or combo box belongs to that box.
    QWidget* found = nullptr;
    for (auto* w = static_cast<QWidget*>(o); w && w != m_pWindow; w = w->parentWidget()) {
        if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w))
            return w;
        if (!found && IsEntry(w))
            found = w;
    }
    return found;
}

bool UndoHistory::InWindow(const QObject* o) const
{
    return o && o->isWidgetType() && TopOf(const_cast<QWidget*>(static_cast<const QWidget*>(o))) == m_pWindow;
}

bool UndoHistory::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A key event travels up the parents; only its first receiver, the focus widget of its window, counts.
        // The window's own focus widget, not the application's: keys reach a window that is not active too.
        if (!watched->isWidgetType() || watched != static_cast<QWidget*>(watched)->window()->focusWidget())
            break;
        if (!InWindow(watched)) {
            if (IsEntry(m_InputWidget))
                m_InputWidget = nullptr;
            break;
        }
        auto* w = static_cast<QWidget*>(watched);
        // Text fields claim these keys for their own undo; here they undo the database, the field's text too.
        const QKeyCombination key = static_cast<QKeyEvent*>(event)->keyCombination();
        if (key == QKeyCombination(Qt::ControlModifier, Qt::Key_Z)) {
            Undo();
            return true;
        }
        if (key == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z) ||
            key == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)) {
            Redo();
            return true;
        }
        QWidget* entry = EntryOf(w);
        if (!entry || !m_bOpenIsRun || m_OpenWidget != entry)
            EndStepWhenSafe();
        m_InputWidget = entry ? entry : qobject_cast<QAbstractButton*>(w);
        m_InputPlace = CurrentPlace();
        m_PendingLabel.clear();
        break;
    }
    case QEvent::Wheel: {
        // A wheel turn changes a spin box or combo box; over anything else it only scrolls.
        QWidget* entry = InWindow(watched) ? EntryOf(watched) : nullptr;
        if (entry) {
            if (!m_bOpenIsRun || m_OpenWidget != entry)
                EndStepWhenSafe();
            m_InputWidget = entry;
            m_InputPlace = CurrentPlace();
            m_PendingLabel.clear();
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (!watched->isWidgetType())
            break;
        if (!InWindow(watched)) {
            // A dialog that an action opened: the action's button stays the source of its change.
            if (IsEntry(m_InputWidget))
                m_InputWidget = nullptr;
            break;
        }
        // A press that its receiver ignored travels on to the parents as copies with the same time stamp: the
        // receiver decided (a click on a time's arrow at the end of its range is no click elsewhere).
        auto* pressed = static_cast<QWidget*>(watched);
        const quint64 stamp = static_cast<QInputEvent*>(event)->timestamp();
        if (m_LastPressed && stamp == m_LastPressTime && pressed->isAncestorOf(m_LastPressed))
            break;
        m_LastPressed = pressed;
        m_LastPressTime = stamp;
        QWidget* entry = EntryOf(watched);
        // A click ends typing, even in the same field; clicks on the same value control go on with its run.
        if (!entry || IsTextField(entry) || !m_bOpenIsRun || m_OpenWidget != entry)
            EndStepWhenSafe();
        m_InputWidget = entry ? entry : qobject_cast<QAbstractButton*>(watched);
        m_InputPlace = CurrentPlace();
        m_PendingLabel.clear();
        m_bButtonDown = true;
        m_DragWidget = entry || m_InputWidget ? nullptr : pressed;
        break;
    }
    case QEvent::MouseButtonRelease:
        m_bButtonDown = false;
        break;
    default:
        break;
    }
    return false;
}

bool UndoHistory::SafeToEnd() const
{
    // Inside a dialog or a nested event loop the action that opened the step may not have made its change yet.
    return !QApplication::activeModalWidget() && QThread::currentThread()->loopLevel() <= m_OpenLoopLevel;
}

void UndoHistory::EndStepWhenSafe()
{
    if (!m_bOpen)
        return;
    if (SafeToEnd())
        EndStep();
    else
        m_EndTimer.start(50);
}

void UndoHistory::EndStep()
{
    if (m_bOpen)
        Sync();
}

ChangeBatch UndoHistory::Compare(const ConferenceDB& db)
{
    ++m_SnapshotCount;
    // Table by table against the base's bytes, which are written again only for the tables a step changed; the
    // entries are compared only in the tables that differ.
    std::set<EntryTable> differ;
    for (int i = 0; i < kEntryTableCount; ++i) {
        const auto t = static_cast<EntryTable>(i);
        if (!m_BaseBytesValid[i]) {
            m_BaseBytes[i].clear();
            AppendTableBytes(*m_pBase, t, m_BaseBytes[i]);
            m_BaseBytesValid[i] = true;
        }
        m_Scratch.clear();
        AppendTableBytes(db, t, m_Scratch);
        if (m_Scratch != m_BaseBytes[i])
            differ.insert(t);
    }
    return differ.empty() ? ChangeBatch() : Difference(*m_pBase, db, differ);
}

bool UndoHistory::FollowBase(const ChangeBatch& batch)
{
    if (!m_pBase->Follow(batch))
        return false;
    for (EntryTable t : batch.Tables())
        m_BaseBytesValid[static_cast<size_t>(t)] = false;
    return true;
}

QString UndoHistory::EntryLabel(const ChangeBatch& forward, const ConferenceDB& after) const
{
    // One field of one entry, or one entry added or removed (its counter aside).
    const ::Change* only = nullptr;
    for (const ::Change& c : forward.Changes()) {
        if (std::holds_alternative<CounterChange>(c))
            continue;
        if (only) {
            const auto* a = std::get_if<FieldChange>(only);
            const auto* b = std::get_if<FieldChange>(&c);
            if (a && b && a->field == b->field && a->index == b->index)
                continue;
            return QString();
        }
        only = &c;
    }
    if (!only)
        return QString();
    if (const auto* f = std::get_if<FieldChange>(only))
        return QString::fromStdString(FieldChangeLabel(after, f->field, f->index));
    if (const auto* l = std::get_if<ListChange>(only))
        return QString::fromStdString(FieldChangeLabel(after, l->field, l->index));
    const auto& e = std::get<EntryChange>(*only);
    const std::string name = e.add ? EntryName(after, e.table, e.index) : EntryName(e.table, e);
    return QString::fromStdString((e.add ? "addition of " : "deletion of ") + std::string(EntryKindName(e.table)) +
                                  " '" + name + "'");
}

UndoHistory::Place UndoHistory::CurrentPlace() const
{
    return m_Places.current ? m_Places.current() : Place();
}

QString UndoHistory::LabelOf(QWidget* source) const
{
    if (!source || !InWindow(source))
        return QString();
    if (IsTextField(source))
        return QStringLiteral("typing in %1").arg(FieldName(source));
    if (IsEntry(source))
        return QStringLiteral("change of %1").arg(FieldName(source));
    if (!qobject_cast<QAbstractButton*>(source)) {
        const QString tab = TabTitleOf(source);
        return tab.isEmpty() ? QStringLiteral("drag") : QStringLiteral("drag in %1").arg(tab);
    }
    const QString text = CleanText(static_cast<QAbstractButton*>(source)->text());
    if (text.isEmpty())
        return QString();
    const QString tab = TabTitleOf(source);
    return tab.isEmpty() ? text : QStringLiteral("%1 in %2").arg(text, tab);
}

void UndoHistory::Reset(bool saved)
{
    m_bOpen = false;
    m_PauseTimer.stop();
    m_EndTimer.stop();
    m_Undo.clear();
    m_Redo.clear();
    m_RedoAside.clear();
    m_StoredBytes = 0;
    m_OpenBatch = ChangeBatch();
    m_bUnrecorded = false;
    m_PendingLabel.clear();
    const ConferenceDB* db = m_DB();
    // The one whole copy: the base that later steps keep in step with the database by their batches.
    m_pBase = db ? LoadSnapshot(TakeSnapshot(*db)) : nullptr;
    if (!m_pBase)
        m_pBase = std::make_unique<ConferenceDB>();
    m_BaseBytesValid.fill(false);
    m_CurrentId = m_NextId++;
    m_SavedId = saved ? m_CurrentId : 0;
    emit availabilityChanged();
}

void UndoHistory::NoteChange(bool command)
{
    if (m_bRestoring)
        return;
    const bool modal = QApplication::activeModalWidget() != nullptr;
    QWidget* source = InWindow(m_InputWidget) && !modal ? m_InputWidget.data() : nullptr;
    bool run = !command && IsEntry(source);
    // Changes while the mouse is dragged over a view (a session moved on a day's grid) are one step per drag.
    if (!run && !command && !source && m_bButtonDown && InWindow(m_DragWidget) && !modal) {
        source = m_DragWidget;
        run = true;
    }
    if (m_bOpen) {
        m_bUnrecorded = true;
        if (run && m_bOpenIsRun && m_OpenWidget == source) {
            m_PauseTimer.start();
        } else if (!run && m_bOpenIsRun) {
            // An action right inside the typing event: both share the open step, which ends as an action's does.
            m_bOpenIsRun = false;
            m_PauseTimer.stop();
            m_EndTimer.start(0);
        }
        return;
    }
    Change change;
    change.label = m_PendingLabel.isEmpty() ? LabelOf(source) : m_PendingLabel;
    m_bOpenNamed = !m_PendingLabel.isEmpty();
    m_PendingLabel.clear();
    change.atChange = CurrentPlace();
    change.atInput = source || m_InputPlace.tab >= 0 ? m_InputPlace : change.atChange;
    m_OpenChange = std::move(change);
    m_OpenBatch = ChangeBatch();
    m_bUnrecorded = true; // until NoteBatch says the change came as a batch
    m_bRecorded = false;
    m_RedoAside = std::move(m_Redo);
    m_Redo.clear();
    m_bOpen = true;
    m_bOpenIsRun = run;
    m_OpenWidget = run ? source : nullptr;
    m_OpenLoopLevel = QThread::currentThread()->loopLevel();
    if (run)
        m_PauseTimer.start();
    else
        m_EndTimer.start(0);
    emit availabilityChanged();
}

void UndoHistory::NoteBatch(const ChangeBatch& forward)
{
    if (m_bRestoring)
        return;
    // The batch says what it changed; without an open step it opens one as any change does.
    const bool wasOpen = m_bOpen;
    const bool unrecorded = m_bUnrecorded;
    NoteChange(false);
    if (!m_bOpen)
        return;
    m_bUnrecorded = wasOpen && unrecorded;
    m_bRecorded = true;
    if (m_OpenBatch.Empty() && !forward.Label().empty())
        m_OpenBatch.SetLabel(forward.Label());
    m_OpenBatch.AppendMerged(forward);
    emit availabilityChanged();
}

void UndoHistory::NameStep(const QString& label)
{
    if (m_bOpen) {
        m_OpenChange.label = label;
        m_bOpenNamed = true;
        emit availabilityChanged();
    } else {
        m_PendingLabel = label;
    }
}

QString UndoHistory::UndoLabel() const
{
    if (!m_bOpen)
        return m_Undo.empty() ? QString() : m_Undo.back().change.label;
    // While the step is open its batches already name the entry; changes without one are known at its end.
    const ConferenceDB* db = m_DB();
    if (!m_bOpenNamed && !m_bUnrecorded && !m_OpenBatch.Empty() && db) {
        const QString entry = EntryLabel(m_OpenBatch, *db);
        if (!entry.isEmpty())
            return entry;
    }
    return m_OpenChange.label;
}

QString UndoHistory::RedoLabel() const
{
    return m_Redo.empty() ? QString() : m_Redo.back().change.label;
}

void UndoHistory::NoteSaved()
{
    Sync();
    m_SavedId = m_CurrentId;
    SetModified();
}

void UndoHistory::CloseStep()
{
    m_bOpen = false;
    m_PauseTimer.stop();
    m_EndTimer.stop();
    m_OpenWidget = nullptr;
}

void UndoHistory::Sync()
{
    ConferenceDB* db = m_DB();
    if (!db)
        return;
    if (m_bOpen) {
        CloseStep();
        // Batches that came alone are the step; a change without one is found by comparing with the base.
        ChangeBatch forward = m_bUnrecorded || !m_bRecorded ? Compare(*db) : std::move(m_OpenBatch);
        m_OpenBatch = ChangeBatch();
        // The base follows the step. Batches that do not fit it met a change made behind the history's back
        // before them: the comparison finds both.
        if (!FollowBase(forward)) {
            forward = Compare(*db);
            const bool followed = FollowBase(forward);
            PLENARA_ASSERT(followed);
        }
        if (forward.Empty()) {
            // The step changed nothing after all. The modified marker stays as the edits set it; only undo and
            // redo move it back.
            m_Redo = std::move(m_RedoAside);
            m_RedoAside.clear();
            emit availabilityChanged();
            return;
        }
        for (const Step& r : m_RedoAside)
            m_StoredBytes -= r.forward.Bytes();
        m_RedoAside.clear();
        Step step;
        step.change = std::move(m_OpenChange);
        m_OpenChange = Change();
        // A name the action gave itself wins; then the entry changed, the batch's own label, the control.
        if (!m_bOpenNamed) {
            const QString entry = EntryLabel(forward, *db);
            if (!entry.isEmpty())
                step.change.label = entry;
            else if (!forward.Label().empty())
                step.change.label = QString::fromStdString(forward.Label());
        }
        step.change.atEnd = CurrentPlace();
        step.change.inputGone =
            m_Places.exists && !step.change.atInput.table.isEmpty() && !m_Places.exists(step.change.atInput);
        step.forward = std::move(forward);
        step.before = m_CurrentId;
        step.after = m_CurrentId = m_NextId++;
        m_StoredBytes += step.forward.Bytes();
        m_Undo.push_back(std::move(step));
    } else {
        ChangeBatch forward = Compare(*db);
        if (forward.Empty())
            return;
        const bool followed = FollowBase(forward);
        PLENARA_ASSERT(followed);
        // A change that was not announced: it becomes a step of its own rather than being lost by an undo.
        Step step;
        step.change.atChange = step.change.atInput = step.change.atEnd = CurrentPlace();
        step.forward = std::move(forward);
        step.before = m_CurrentId;
        step.after = m_CurrentId = m_NextId++;
        for (const Step& r : m_Redo)
            m_StoredBytes -= r.forward.Bytes();
        m_Redo.clear();
        m_StoredBytes += step.forward.Bytes();
        m_Undo.push_back(std::move(step));
    }
    ApplyBudget();
    SetModified();
    emit availabilityChanged();
}

bool UndoHistory::Undo()
{
    Sync();
    if (m_Undo.empty())
        return false;
    Restore(true);
    return true;
}

bool UndoHistory::Redo()
{
    Sync();
    if (m_Redo.empty())
        return false;
    Restore(false);
    return true;
}

void UndoHistory::Restore(bool undo)
{
    std::vector<Step>& from = undo ? m_Undo : m_Redo;
    std::vector<Step>& to = undo ? m_Redo : m_Undo;
    const ChangeBatch batch = undo ? from.back().forward.Inverse() : from.back().forward;
    ConferenceDB* db = m_DB();
    if (!db || !db->Apply(batch)) {
        // A step made on a database that held a broken reference cannot be taken back or done again: the
        // database stays, and the user learns why nothing happened.
        Prompts::Get().Warning(m_pWindow,
                               QStringLiteral("This step could not be restored (the database was not valid at that "
                                              "point) and was dropped. The database stays as it is."),
                               undo ? QStringLiteral("Undo") : QStringLiteral("Redo"));
        m_StoredBytes -= from.back().forward.Bytes();
        from.pop_back();
        emit availabilityChanged();
        return;
    }
    const bool followed = FollowBase(batch);
    PLENARA_ASSERT(followed);
    m_CurrentId = undo ? from.back().before : from.back().after;
    to.push_back(std::move(from.back()));
    from.pop_back();
    m_bRestoring = true;
    m_Restored(batch.Scope(), m_CurrentId != m_SavedId);
    // The change just taken back or done again: its entry becomes current again. Undoing a deletion shows the
    // entry that comes back; undoing anything else shows the entry it was made on, redo the entry it ended on.
    const Change& change = to.back().change;
    if (m_Places.show)
        m_Places.show(undo ? (change.inputGone ? change.atInput : change.atChange) : change.atEnd);
    m_bRestoring = false;
    m_InputWidget = nullptr;
    emit availabilityChanged();
}

void UndoHistory::SetBudget(size_t bytes)
{
    m_Budget = bytes;
    if (!m_bOpen)
        ApplyBudget();
    emit availabilityChanged();
}

size_t UndoHistory::StoredBytes() const
{
    return m_StoredBytes;
}

void UndoHistory::ApplyBudget()
{
    size_t drop = 0;
    while (m_StoredBytes > m_Budget && drop < m_Undo.size())
        m_StoredBytes -= m_Undo[drop++].forward.Bytes();
    m_Undo.erase(m_Undo.begin(), m_Undo.begin() + static_cast<std::ptrdiff_t>(drop));
    // Only a budget lowered below the redo steps reaches these; the farthest redo goes first.
    drop = 0;
    while (m_StoredBytes > m_Budget && drop < m_Redo.size())
        m_StoredBytes -= m_Redo[drop++].forward.Bytes();
    m_Redo.erase(m_Redo.begin(), m_Redo.begin() + static_cast<std::ptrdiff_t>(drop));
}

void UndoHistory::SetModified()
{
    m_pWindow->setWindowModified(m_CurrentId != m_SavedId);
}
