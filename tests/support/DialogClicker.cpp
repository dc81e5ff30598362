/*
 * Answers modal dialogs from inside a test by polling for them and running one scripted step per
 * dialog. Construct the clicker before the call that blocks in a modal dialog, because its timer
 * fires from that dialog's own event loop. Each poll that finds a new dialog records a description
 * of it, then hands it to the next Action. Steps that can't do their job fail the test and reject
 * the dialog, so the blocked call returns instead of hanging.
 */
#include "DialogClicker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
constexpr int kPollMs = 20;

QString Plain(QString s)
{
    // Strips mnemonic markers, so "&Save" matches "Save"; s is a by-value copy, so the button's
    // own text is untouched.
    return s.remove(QLatin1Char('&'));
}

QList<QPushButton*> PushButtons(QDialog* d)
{
    QList<QPushButton*> list;
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->isVisible())
            list << b;
    // Layout order: top to bottom, left to right.
    std::sort(list.begin(), list.end(), [d](QPushButton* a, QPushButton* b) {
        // Buttons may sit in different parents, so positions compare only once mapped into dialog
        // coordinates.
        QPoint pa = a->mapTo(d, QPoint(0, 0)), pb = b->mapTo(d, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return list;
}

bool ClickByText(QDialog* d, const QString& text)
{
    for (QPushButton* b : PushButtons(d)) {
        // The match is exact and case-sensitive, and a disabled button counts as absent.
        if (Plain(b->text()) == text && b->isEnabled()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

SeenDialog Describe(QDialog* d)
{
    SeenDialog s;
    s.className = QString::fromLatin1(d->metaObject()->className());
    s.title = d->windowTitle();
    if (auto* mb = qobject_cast<QMessageBox*>(d)) {
        s.text = mb->text();
        s.informativeText = mb->informativeText();
        s.icon = mb->icon();
    } else if (auto* in = qobject_cast<QInputDialog*>(d)) {
        s.text = in->labelText();
        s.items = in->comboBoxItems();
    }
    // Needs the dialog still showing, since PushButtons drops hidden buttons.
    for (QPushButton* b : PushButtons(d)) {
        s.buttons << Plain(b->text());
        if (b->isDefault())
            s.defaultButton = Plain(b->text());
    }
    return s;
}
} // namespace

DialogClicker::Action DialogClicker::Click(const QString& buttonText)
{
    return [buttonText](QDialog* d) {
        if (!ClickByText(d, buttonText)) {
            QTest::qFail(qPrintable(QStringLiteral("the dialog has no button \"%1\"").arg(buttonText)), __FILE__,
                         __LINE__);
            d->reject();
        }
    };
}

DialogClicker::Action DialogClicker::PressEscape()
{
    return [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); };
}

DialogClicker::Action DialogClicker::ChooseItem(const QString& text)
{
    return [text](QDialog* d) {
        auto* in = qobject_cast<QInputDialog*>(d);
        QComboBox* combo = d->findChild<QComboBox*>();
        // A missing combo box gives -1 too, so the check below also guards the later use of combo.
        int i = combo ? combo->findText(text) : -1;
        if (!in || i < 0) {
            QTest::qFail(qPrintable(QStringLiteral("no item \"%1\" to choose").arg(text)), __FILE__, __LINE__);
            d->reject();
            return;
        }
        combo->setCurrentIndex(i);
        // Falls back to accept() when no enabled button reads exactly "OK", as under a translated
        // interface.
        if (!ClickByText(d, QStringLiteral("OK")))
            in->accept();
    };
}

DialogClicker::Action DialogClicker::EnterFileName(const QString& path)
{
    return [path](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        // This is the object name inside Qt's own widget-based file dialog; a native one has no
        // such child.
        QLineEdit* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!fd || !edit) {
            QTest::qFail("not a file dialog with a file name field", __FILE__, __LINE__);
            d->reject();
            return;
        }
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

DialogClicker::DialogClicker(std::vector<Action> steps, int timeoutMs)
    : m_Steps(std::move(steps)), m_TimeoutMs(timeoutMs)
{
    // A dialog already open at construction must not use up the first step.
    m_pIgnore = QApplication::activeModalWidget();
    QObject::connect(&m_Timer, &QTimer::timeout, [this] { Poll(); });
    m_Timer.start(kPollMs);
}

DialogClicker::~DialogClicker()
{
    m_Timer.stop();
    // Steps left over fail the test, unless it has already failed, so a timeout in Poll isn't
    // reported twice.
    if (!Done() && !QTest::currentTestFailed())
        QTest::qFail(qPrintable(QStringLiteral("dialog %1 of %2 never appeared").arg(m_Next + 1).arg(m_Steps.size())),
                     __FILE__, __LINE__);
}

void DialogClicker::Poll()
{
    if (Done()) {
        m_Timer.stop();
        return;
    }
    QWidget* w = QApplication::activeModalWidget();
    auto* d = qobject_cast<QDialog*>(w);
    if (!d || w == m_pIgnore || !d->isVisible()) {
        // Counts polls, not clock time: with a limit of 100, the sixth empty poll in a row reaches
        // 120 and fails.
        m_WaitedMs += kPollMs;
        if (m_WaitedMs > m_TimeoutMs) {
            m_Timer.stop();
            QTest::qFail(qPrintable(QStringLiteral("no dialog appeared for step %1").arg(m_Next + 1)), __FILE__,
                         __LINE__);
        }
        return;
    }
    // The timeout applies to each step afresh.
    m_WaitedMs = 0;
    m_Seen.push_back(Describe(d));
    // Progress is stored before the action runs, and d isn't used afterwards, because the action
    // may close the dialog.
    Action act = m_Steps[m_Next++];
    m_pIgnore = d; // the next step waits for a different dialog
    act(d);
}
