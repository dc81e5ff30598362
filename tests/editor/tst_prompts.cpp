// The dialog seam: the real boxes show what they were asked to show and report the button the user chose; the
// scripted seam records each question and fails a test on a question nobody expected or an answer nobody used.

#include "DialogClicker.h"
#include "Prompts.h"
#include "ScriptedPrompts.h"
#include "UserInput.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {
// A dialog that prepares itself in exec() and then runs through the seam, as the import dialog does.
class SelfRunningDialog : public QDialog
{
public:
    // QDialogButtonBox only emits signals when clicked, so OK and Cancel are wired to accept() and
    // reject() by hand. Without this a click would leave the dialog open.
    SelfRunningDialog()
    {
        setWindowTitle(QStringLiteral("Self running"));
        auto* layout = new QVBoxLayout(this);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    int exec() override
    {
        ++prepared;
        return Prompts::Get().RunDialog(*this);
    }
    // Counts the passes through exec(). A seam that called the override again instead of the base
    // would push this above 1.
    int prepared = 0;
};

// One request serves the real and the scripted tests, so both are held to the same box. Abort is
// the only button here with Qt's reject role, which gives Escape a button to stand for.
MessageBoxRequest ReplaceQuestion()
{
    MessageBoxRequest box;
    box.icon = QMessageBox::Question;
    box.title = QStringLiteral("Title");
    box.text = QStringLiteral("Main text");
    box.informativeText = QStringLiteral("More text");
    // The order of appending sets the index reported in the result: "First" is 0 and "Second" is
    // 1.
    box.customButtons.append({QStringLiteral("First"), QMessageBox::ActionRole});
    box.customButtons.append({QStringLiteral("Second"), QMessageBox::ActionRole});
    box.buttons = QMessageBox::Save | QMessageBox::Abort;
    box.defaultButton = QMessageBox::Save;
    return box;
}
} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TestPrompts : public QObject
{
    Q_OBJECT

private slots:
    void realMessageBox_data();
    void realMessageBox();
    void realInputs();
    void realFileDialog();
    void realCustomDialog();
    void scriptedRecordsAndAnswers();
    void scriptedFailsOnSurprises_data();
    void scriptedFailsOnSurprises();
    void scriptedFailsOnUnusedAnswer();
};

// The two result columns exclude each other. A custom button gives its index and NoButton, a
// standard button gives -1 and its own code.
void TestPrompts::realMessageBox_data()
{
    QTest::addColumn<QString>("click"); // empty: Escape
    QTest::addColumn<int>("custom");
    QTest::addColumn<int>("standard");
    QTest::newRow("custom") << QStringLiteral("Second") << 1 << int(QMessageBox::NoButton);
    QTest::newRow("standard") << QStringLiteral("Save") << -1 << int(QMessageBox::Save);
    QTest::newRow("escape is Abort") << QString() << -1 << int(QMessageBox::Abort);
}

void TestPrompts::realMessageBox()
{
    QFETCH(QString, click);
    QFETCH(int, custom);
    QFETCH(int, standard);

    // The clicker has to exist before the box opens, because Message() does not return until the
    // box is closed.
    DialogClicker clicker({click.isEmpty() ? DialogClicker::PressEscape() : DialogClicker::Click(click)});
    MessageBoxResult r = RealPrompts().Message(ReplaceQuestion());
    // QVERIFY leaves the test on failure, so Seen(0) below is read only after the clicker has
    // handled its dialog.
    QVERIFY(clicker.Done());
    QCOMPARE(r.custom, custom);
    QCOMPARE(int(r.standard), standard);

    const SeenDialog& seen = clicker.Seen(0);
    QCOMPARE(seen.title, QStringLiteral("Title"));
    QCOMPARE(seen.text, QStringLiteral("Main text"));
    QCOMPARE(seen.informativeText, QStringLiteral("More text"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.defaultButton, QStringLiteral("Save"));
    // Button order in a real box depends on the platform style, so the names are sorted before
    // they are compared.
    QStringList buttons = seen.buttons;
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Abort", "First", "Save", "Second"}));
}

void TestPrompts::realInputs()
{
    RealPrompts real;
    {
        // One action per dialog, in the order they open: the first call gets "b", the second is
        // escaped and must yield nullopt.
        DialogClicker clicker({DialogClicker::ChooseItem(QStringLiteral("b")), DialogClicker::PressEscape()});
        std::optional<QString> chosen =
            real.GetItem(nullptr, QStringLiteral("Pick"), QStringLiteral("Items:"), {"a", "b", "c"});
        std::optional<QString> cancelled =
            real.GetItem(nullptr, QStringLiteral("Pick"), QStringLiteral("Items:"), {"a", "b", "c"});
        QVERIFY(clicker.Done());
        QCOMPARE(chosen, std::optional<QString>(QStringLiteral("b")));
        QCOMPARE(cancelled, std::nullopt);
        QCOMPARE(clicker.Seen(0).title, QStringLiteral("Pick"));
        QCOMPARE(clicker.Seen(0).text, QStringLiteral("Items:"));
        QCOMPARE(clicker.Seen(0).items, (QStringList{"a", "b", "c"}));
    }
    {
        // Returns a handler that runs later, when the dialog is open. The keys are therefore
        // captured by copy, and Return then accepts the dialog through its default button.
        auto typeInto = [](const QString& keys) {
            return [keys](QDialog* d) {
                TypeText(d->focusWidget(), keys);
                QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            };
        };
        DialogClicker clicker({typeInto(QStringLiteral("Floor ü 階")), typeInto(QStringLiteral("7"))});
        std::optional<QString> text = real.GetText(nullptr, QStringLiteral("T"), QStringLiteral("Name:"), QString());
        // The numbers are the initial value 100 and the range 1 to 1000. The typed 7 lies inside
        // the range, so the spin box accepts it.
        std::optional<int> value = real.GetInt(nullptr, QStringLiteral("I"), QStringLiteral("Width:"), 100, 1, 1000);
        QVERIFY(clicker.Done());
        QCOMPARE(text, std::optional<QString>(QStringLiteral("Floor ü 階")));
        // The spin box's text starts selected, so typing replaces the initial 100.
        QCOMPARE(value, std::optional<int>(7));
    }
}

void TestPrompts::realFileDialog()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("conf.db"));
    {
        // An open dialog accepts only an existing file, so an empty one is created. The inner
        // scope closes it before the dialog looks for it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    DialogClicker clicker({DialogClicker::EnterFileName(path), DialogClicker::PressEscape()});
    RealPrompts real;
    QString chosen = real.GetOpenFileName(nullptr, QStringLiteral("Choose"), QString(), QStringLiteral("Any (*)"));
    QString cancelled = real.GetOpenFileName(nullptr, QStringLiteral("Choose"), QString(), QStringLiteral("Any (*)"));
    QVERIFY(clicker.Done());
    QCOMPARE(chosen, path);
    // QString compares null and empty as equal, so this check accepts either for a cancelled
    // dialog.
    QCOMPARE(cancelled, QString());
    QCOMPARE(clicker.Seen(0).title, QStringLiteral("Choose"));
}

void TestPrompts::realCustomDialog()
{
    // RunDialog runs the base exec(), so a dialog whose exec() hands itself to the seam does not recurse.
    {
        // No scripted seam exists yet in this block, so exec() reaches the real prompts and needs
        // a clicker to press OK.
        SelfRunningDialog d;
        DialogClicker clicker({DialogClicker::Click(QStringLiteral("OK"))});
        QCOMPARE(d.exec(), int(QDialog::Accepted));
        QVERIFY(clicker.Done());
        QCOMPARE(d.prepared, 1);
    }
    // Scripted: the handler stands in for the user and its value is the result.
    ScriptedPrompts prompts;
    // The result depends on the window title, so Accepted shows that the handler was given this
    // very dialog.
    prompts.AnswerDialog([](QDialog& d) {
        return d.windowTitle() == QLatin1String("Self running") ? QDialog::Accepted : QDialog::Rejected;
    });
    SelfRunningDialog d;
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    // The code must also be stored in the dialog, for callers that read result() instead of the
    // return value.
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(prompts.Asked().at(0).kind, PromptKind::Dialog);
    QCOMPARE(prompts.Asked().at(0).title, QStringLiteral("Self running"));
}

void TestPrompts::scriptedRecordsAndAnswers()
{
    ScriptedPrompts prompts;
    // Constructing the scripted object is enough to make Get() return it, so code under test needs
    // no extra argument.
    QCOMPARE(&Prompts::Get(), static_cast<Prompts*>(&prompts));
    // Answers are used up in the order they are queued, so these five must match the five
    // questions below in kind and order.
    prompts.AnswerMessage(QStringLiteral("Second"));
    prompts.AnswerMessage(QMessageBox::Abort);
    prompts.AnswerItem(QStringLiteral("b"));
    prompts.CancelInt();
    prompts.AnswerSaveFile(QStringLiteral("/x/y.db"));

    QVERIFY(Prompts::Get().Message(ReplaceQuestion()).IsCustom(1));
    QVERIFY(Prompts::Get().Message(ReplaceQuestion()).Is(QMessageBox::Abort));
    QCOMPARE(Prompts::Get().GetItem(nullptr, "T", "L", {"a", "b"}), std::optional<QString>(QStringLiteral("b")));
    QCOMPARE(Prompts::Get().GetInt(nullptr, "T", "L", 100, 1, 100000), std::nullopt);
    QCOMPARE(Prompts::Get().GetSaveFileName(nullptr, "Store", QString(), "F (*.db)"), QStringLiteral("/x/y.db"));
    QVERIFY(prompts.AllAnswered());

    // Records keep the order of the questions: 0 and 1 are the message boxes, 2 the item, 3 the
    // number, 4 the file name.
    const PromptRecord& box = prompts.Asked().at(0);
    QCOMPARE(box.kind, PromptKind::Message);
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.informativeText, QStringLiteral("More text"));
    // Unlike the real box, the record has a fixed order, custom buttons before standard ones, so
    // nothing is sorted here.
    QCOMPARE(box.buttons, (QStringList{"First", "Second", "Save", "Abort"}));
    QCOMPARE(box.defaultButton, QMessageBox::Save);
    QCOMPARE(prompts.Asked().at(2).items, (QStringList{"a", "b"}));
    QCOMPARE(prompts.Asked().at(3).value, 100);
    QCOMPARE(prompts.Asked().at(3).max, 100000);
    QCOMPARE(prompts.Asked().at(4).filter, QStringLiteral("F (*.db)"));
    // Only the two message boxes contribute a text. The item, number and file questions are left
    // out.
    QCOMPARE(prompts.MessageTexts(), (QStringList{"Main text", "Main text"}));
}

void TestPrompts::scriptedFailsOnSurprises_data()
{
    QTest::addColumn<int>("script");
    QTest::newRow("no answer queued") << 0;
    QTest::newRow("answer of another kind") << 1;
    QTest::newRow("button the box does not offer") << 2;
    QTest::newRow("item that is not a candidate") << 3;
}

void TestPrompts::scriptedFailsOnSurprises()
{
    QFETCH(int, script);
    ScriptedPrompts prompts;
    // The expectation covers the next check that runs, which is the seam's own failing one inside
    // the prompt call. The empty tag applies it to every row, and Continue lets the checks after
    // it run and pass normally.
    QEXPECT_FAIL("", "the scripted seam must fail the test", Continue);
    switch (script) {
    case 0:
        // Save is the box's default button, so this also shows that a missing answer does not fall
        // back to the default.
        QVERIFY(!prompts.Message(ReplaceQuestion()).Is(QMessageBox::Save));
        break;
    case 1:
        prompts.AnswerOpenFile(QStringLiteral("/a"));
        QCOMPARE(prompts.Message(ReplaceQuestion()).custom, -1);
        break;
    case 2:
        // The box offers Save and Abort but not Discard, so the answer is turned down and the
        // result is NoButton.
        prompts.AnswerMessage(QMessageBox::Discard);
        QVERIFY(prompts.Message(ReplaceQuestion()).Is(QMessageBox::NoButton));
        break;
    case 3:
        prompts.AnswerItem(QStringLiteral("z"));
        // "z" is not among the candidates, so the caller gets nullopt, the same as for a cancelled
        // question.
        QCOMPARE(prompts.GetItem(nullptr, "T", "L", {"a"}), std::nullopt);
        break;
    }
    // One surprise must be recorded once, neither lost nor counted twice.
    QCOMPARE(prompts.Failures().size(), 1);
}

void TestPrompts::scriptedFailsOnUnusedAnswer()
{
    // The expectation must be set before the block, because the failure is raised when the
    // scripted object is destroyed at its closing brace.
    QEXPECT_FAIL("", "an unused answer must fail the test", Continue);
    {
        ScriptedPrompts prompts;
        prompts.AnswerMessage(QMessageBox::Ok);
    }
    // The real prompts are back in use once the scripted ones are gone.
    QVERIFY(dynamic_cast<RealPrompts*>(&Prompts::Get()));
}

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
