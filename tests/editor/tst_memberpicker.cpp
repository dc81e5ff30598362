// The one choosing sequence behind member lists and "Replace": what is offered, in which order, what the user is
// told when nothing is left, and which entry a chosen text stands for when texts repeat.

#include "ScriptedPrompts.h"
#include "tabs/MemberPicker.h"

#include <QTest>
#include <QWidget>

namespace {
// "3 Text" is entry 3, offered; "-3 Text" is entry 3, excluded by the list's rule.
MemberCandidates Candidates(const QStringList& entries)
{
    // The sign of the leading number carries the offered flag. "-2 B" parses to n = -2, so entry 2
    // is added with text "B" and offered = false. An index of 0 can't be written this way, and 0
    // is also what PickMember returns for no pick.
    MemberCandidates c;
    for (const QString& s : entries) {
        // Just the first space separates number and text, so "2 " gives entry 2 an empty text.
        const qsizetype space = s.indexOf(QLatin1Char(' '));
        const int n = s.left(space).toInt();
        c.Add(static_cast<index_t>(std::abs(n)), s.mid(space + 1).toStdString(), n > 0);
    }
    return c;
}
} // namespace

class TestMemberPicker : public QObject
{
    Q_OBJECT

private slots:
    void pick_data();
    void pick();
    void nothingOffered_data();
    void nothingOffered();
};

void TestMemberPicker::pick_data()
{
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<bool>("matchAll");
    QTest::addColumn<QString>("answer"); // null: cancel
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<uint>("picked");

    // Capitals have lower codes than small letters: "Beta" (0x42) and "Zulu" (0x5A) come before
    // "alpha" (0x61).
    QTest::newRow("sorted by character code") << QStringList{"1 beta", "2 Beta", "3 alpha", "4 Zulu"} << false
                                              << "alpha" << QStringList{"Beta", "Zulu", "alpha", "beta"} << 3u;
    QTest::newRow("excluded entries are not shown") << QStringList{"1 A", "-2 B", "3 C"} << false << "C"
                                                    << QStringList{"A", "C"} << 3u;
    // Entry 5 wins over entry 2 because it was added first; the size of the index plays no part.
    QTest::newRow("equal texts: the first in table order")
        << QStringList{"5 Same", "2 Same", "7 Other"} << false << "Same" << QStringList{"Other", "Same", "Same"} << 5u;
    QTest::newRow("replace never matches the excluded entry")
        << QStringList{"-1 Same", "2 Same"} << false << "Same" << QStringList{"Same"} << 2u;
    // Same input as the row above. The list still shows one "Same", but the chosen text is now
    // looked up among the excluded entries too, and entry 1 comes first.
    QTest::newRow("member lists match every entry again")
        << QStringList{"-1 Same", "2 Same"} << true << "Same" << QStringList{"Same"} << 1u;
    QTest::newRow("cancelled") << QStringList{"1 A"} << false << QString() << QStringList{"A"} << 0u;
    // An empty choice returns 0, as a cancel does, although entry 2 has exactly that text.
    QTest::newRow("empty text chosen") << QStringList{"1 A", "2 "} << false << "" << QStringList{"", "A"} << 0u;
    // "Ä" (U+00C4) lies above "Z" (U+005A), so "Ärzte" sorts last, unlike in a German dictionary.
    QTest::newRow("non-ASCII text") << QStringList{"1 Zürich", "2 Ärzte"} << false << QString::fromUtf8("Zürich")
                                    << QStringList{"Zürich", "Ärzte"} << 1u;
}

void TestMemberPicker::pick()
{
    QFETCH(QStringList, candidates);
    QFETCH(bool, matchAll);
    QFETCH(QString, answer);
    QFETCH(QStringList, shown);
    QFETCH(uint, picked);

    QWidget window;
    ScriptedPrompts prompts;
    // isNull, not isEmpty: the row "empty text chosen" has an empty but non-null answer and must
    // reach AnswerItem.
    if (answer.isNull())
        prompts.CancelItem();
    else
        prompts.AnswerItem(answer);
    MemberPick pick;
    pick.title = QStringLiteral("Select Talk");
    pick.label = QStringLiteral("Available paper talks:");
    pick.noneMessage = QStringLiteral("No additional paper talks available.");
    pick.match = matchAll ? MemberPick::Match::All : MemberPick::Match::Offered;

    QCOMPARE(PickMember(&window, pick, Candidates(candidates)), index_t(picked));
    QCOMPARE(prompts.Asked().size(), size_t(1));
    const PromptRecord& r = prompts.Asked()[0];
    QCOMPARE(r.kind, PromptKind::Item);
    QCOMPARE(r.parent, &window);
    QCOMPARE(r.title, pick.title);
    QCOMPARE(r.text, pick.label);
    QCOMPARE(r.items, shown);
    // The first row is preselected.
    QCOMPARE(r.current, 0);
    QVERIFY(!r.editable);
}

void TestMemberPicker::nothingOffered_data()
{
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty table, message") << QStringList{} << "No additional rooms available.";
    QTest::newRow("all excluded, message") << QStringList{"-1 A", "-2 B"} << "No additional rooms available.";
    QTest::newRow("all excluded, silent") << QStringList{"-1 A"} << QString();
}

void TestMemberPicker::nothingOffered()
{
    QFETCH(QStringList, candidates);
    QFETCH(QString, message);

    ScriptedPrompts prompts;
    // An answer is queued only where a message is expected; the silent row must open no prompt at
    // all.
    if (!message.isEmpty())
        prompts.AnswerMessage(QMessageBox::Ok);
    MemberPick pick;
    pick.title = QStringLiteral("Select Room");
    pick.label = QStringLiteral("Available rooms:");
    pick.noneMessage = message;
    QWidget window;
    QCOMPARE(PickMember(&window, pick, Candidates(candidates)), index_t(0));
    if (message.isEmpty()) {
        QVERIFY(prompts.Asked().empty());
        return;
    }
    QCOMPARE(prompts.Asked().size(), size_t(1));
    const PromptRecord& r = prompts.Asked()[0];
    QCOMPARE(r.kind, PromptKind::Message);
    // The message has no parent, although PickMember was given a window; the choice dialog in
    // pick() does get it.
    QCOMPARE(r.parent, nullptr);
    QCOMPARE(r.icon, QMessageBox::Warning);
    QCOMPARE(r.title, QString());
    QCOMPARE(r.text, message);
    QCOMPARE(r.buttons, QStringList{"OK"});
}

QTEST_MAIN(TestMemberPicker)
#include "tst_memberpicker.moc"
