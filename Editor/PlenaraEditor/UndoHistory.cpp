#include "UndoHistory.h"

#include "ConferenceDB.h"
#include "DatabaseSnapshot.h"
#include "Prompts.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <QWidget>
#include <QtDebug>

UndoHistory::UndoHistory(QWidget* window, std::function<ConferenceDB*()> db, Install install)
    : m_pWindow(window), m_DB(std::move(db)), m_Install(std::move(install))
{
    m_PauseTimer.setSingleShot(true);
    m_PauseTimer.setInterval(kTypingPauseMs);
    m_EndTimer.setSingleShot(true);
    connect(&m_PauseTimer, &QTimer::timeout, this, &UndoHistory::EndStepWhenSafe);
    connect(&m_EndTimer, &QTimer::timeout, this, &UndoHistory::EndStepWhenSafe);
    // Leaving a field ends its typing run, once whatever moved the focus has finished.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != m_TypingWidget)
            m_TypingWidget = nullptr;
        if (m_bOpen && m_bOpenIsTyping)
            m_EndTimer.start(0);
    });
    qApp->installEventFilter(this);
}

UndoHistory::~UndoHistory()
{
    qApp->removeEventFilter(this);
}

bool UndoHistory::IsTextEntry(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

bool UndoHistory::InWindow(const QObject* o) const
{
    return o && o->isWidgetType() && static_cast<const QWidget*>(o)->window() == m_pWindow;
}

bool UndoHistory::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A key event travels up the parents; only its first receiver, the focus widget, counts.
        if (watched != QApplication::focusWidget())
            break;
        if (!InWindow(watched)) {
            m_TypingWidget = nullptr;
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
        if (IsTextEntry(w)) {
            if (m_bOpen && (!m_bOpenIsTyping || m_OpenWidget != w))
                EndStepWhenSafe();
            m_TypingWidget = w;
        } else {
            EndStepWhenSafe();
            m_TypingWidget = nullptr;
        }
        break;
    }
    case QEvent::Wheel:
        if (InWindow(watched) && IsTextEntry(static_cast<QWidget*>(watched))) {
            auto* w = static_cast<QWidget*>(watched);
            if (m_bOpen && (!m_bOpenIsTyping || m_OpenWidget != w))
                EndStepWhenSafe();
            m_TypingWidget = w;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (InWindow(watched))
            EndStepWhenSafe();
        if (watched->isWidgetType())
            m_TypingWidget = nullptr;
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

void UndoHistory::Reset(bool saved)
{
    m_bOpen = false;
    m_PauseTimer.stop();
    m_EndTimer.stop();
    m_Undo.clear();
    m_Redo.clear();
    m_RedoAside.clear();
    const ConferenceDB* db = m_DB();
    m_Base = Step{db ? TakeSnapshot(*db, m_SnapshotSize) : std::string(), m_NextId++};
    m_SnapshotSize = m_Base.bytes.size();
    m_SavedId = saved ? m_Base.id : 0;
    emit availabilityChanged();
}

void UndoHistory::NoteChange(bool command)
{
    if (m_bRestoring)
        return;
    const bool typing = !command && InWindow(m_TypingWidget) && !QApplication::activeModalWidget();
    if (m_bOpen) {
        if (typing && m_bOpenIsTyping && m_OpenWidget == m_TypingWidget) {
            m_PauseTimer.start();
        } else if (!typing && m_bOpenIsTyping) {
            // An action right inside the typing event: both share the open step, which ends as an action's does.
            m_bOpenIsTyping = false;
            m_PauseTimer.stop();
            m_EndTimer.start(0);
        }
        return;
    }
    m_Undo.push_back(std::move(m_Base));
    m_RedoAside = std::move(m_Redo);
    m_Redo.clear();
    m_Base = Step{std::string(), m_NextId++};
    m_bOpen = true;
    m_bOpenIsTyping = typing;
    m_OpenWidget = typing ? m_TypingWidget : nullptr;
    m_OpenLoopLevel = QThread::currentThread()->loopLevel();
    if (typing)
        m_PauseTimer.start();
    else
        m_EndTimer.start(0);
    emit availabilityChanged();
}

void UndoHistory::NoteSaved()
{
    Sync();
    m_SavedId = m_Base.id;
    SetModified();
}

void UndoHistory::Sync()
{
    const ConferenceDB* db = m_DB();
    if (!db)
        return;
    std::string bytes = TakeSnapshot(*db, m_SnapshotSize);
    m_SnapshotSize = bytes.size();
    if (m_bOpen) {
        m_bOpen = false;
        m_PauseTimer.stop();
        m_EndTimer.stop();
        m_OpenWidget = nullptr;
        if (!m_Undo.empty() && m_Undo.back().bytes == bytes) {
            // The step changed nothing after all: the state before it is the current one again. The modified
            // marker stays as the edits set it; only undo and redo move it back.
            m_Base = std::move(m_Undo.back());
            m_Undo.pop_back();
            m_Redo = std::move(m_RedoAside);
            m_RedoAside.clear();
            emit availabilityChanged();
            return;
        }
        m_Base.bytes = std::move(bytes);
        m_RedoAside.clear();
    } else if (bytes != m_Base.bytes) {
        // A change that was not announced: it becomes a step of its own rather than being lost by an undo.
        m_Undo.push_back(std::move(m_Base));
        m_Redo.clear();
        m_Base = Step{std::move(bytes), m_NextId++};
    } else {
        return;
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
    m_Redo.push_back(std::move(m_Base));
    m_Base = std::move(m_Undo.back());
    m_Undo.pop_back();
    Restore(true);
    return true;
}

bool UndoHistory::Redo()
{
    Sync();
    if (m_Redo.empty())
        return false;
    m_Undo.push_back(std::move(m_Base));
    m_Base = std::move(m_Redo.back());
    m_Redo.pop_back();
    Restore(false);
    return true;
}

void UndoHistory::Restore(bool undo)
{
    std::unique_ptr<ConferenceDB> db = LoadSnapshot(m_Base.bytes);
    if (!db) {
        // Bytes taken from a database in memory load again unless it held a broken reference then; the current
        // database stays, and the user learns why nothing happened.
        Prompts::Get().Warning(m_pWindow,
                               QStringLiteral("This step could not be restored (the database was not valid at that "
                                              "point) and was dropped. The database stays as it is."),
                               undo ? QStringLiteral("Undo") : QStringLiteral("Redo"));
        std::vector<Step>& from = undo ? m_Redo : m_Undo;
        m_Base = std::move(from.back());
        from.pop_back();
        emit availabilityChanged();
        return;
    }
    m_bRestoring = true;
    m_Install(std::move(db), m_Base.id != m_SavedId);
    m_bRestoring = false;
    m_TypingWidget = nullptr;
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
    size_t total = 0;
    for (const std::vector<Step>* steps : {&m_Undo, &m_Redo, &m_RedoAside})
        for (const Step& s : *steps)
            total += s.bytes.size();
    return total;
}

void UndoHistory::ApplyBudget()
{
    size_t total = StoredBytes();
    size_t drop = 0;
    while (total > m_Budget && drop < m_Undo.size())
        total -= m_Undo[drop++].bytes.size();
    m_Undo.erase(m_Undo.begin(), m_Undo.begin() + static_cast<std::ptrdiff_t>(drop));
    // Only a budget lowered below the redo steps reaches these; the farthest redo goes first.
    drop = 0;
    while (total > m_Budget && drop < m_Redo.size())
        total -= m_Redo[drop++].bytes.size();
    m_Redo.erase(m_Redo.begin(), m_Redo.begin() + static_cast<std::ptrdiff_t>(drop));
}

void UndoHistory::SetModified()
{
    m_pWindow->setWindowModified(m_Base.id != m_SavedId);
}
