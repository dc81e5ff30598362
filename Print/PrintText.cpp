/*
 * Turns database strings, minute counts and calendar numbers into the text that is printed, with
 * titles and names passing through the same clean-up as other strings.
 */
#include "PrintText.h"

#include "ConferenceDB.h"
#include "exports/Programme.h"

#include <QLocale>

#include <limits>

QFont PrintFont(double pointSize, bool bold)
{
    QFont font(QStringLiteral("sans-serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QString PrintText(const std::string& s)
{
    // Trims both ends too, so a string of blanks comes out empty and PrintTitle falls back on
    // `untitled`.
    return QString::fromStdString(CleanText(s)).simplified();
}

QString PrintTitle(const std::string& s, const QString& untitled)
{
    const QString t = PrintText(s);
    return t.isEmpty() ? untitled : t;
}

QString PrintPersonName(const ConferenceDB& db, index_t person)
{
    const SciPerson* p = db.m_People.GetEntryByIndex(person);
    return p ? PrintText(p->GetDisplayName()) : QString();
}

QString PrintClock(int minutes)
{
    // Widened before the sign change, because negating the lowest int would overflow.
    const int64_t v = minutes;
    const int64_t a = v < 0 ? -v : v;
    // Hours don't wrap at 24: 1500 gives "25:00", and -65 gives "-1:05".
    return QStringLiteral("%1%2:%3")
        .arg(v < 0 ? QStringLiteral("-") : QString())
        .arg(a / 60)
        .arg(static_cast<int>(a % 60), 2, 10, QLatin1Char('0'));
}

QString PrintSpan(int start, int end)
{
    return PrintClock(start) + QChar(0x2013) + PrintClock(end);
}

QDate PrintDate(int64_t year, unsigned month, unsigned day)
{
    // Checked before the casts, which could turn a huge year into a plausible one; 30 February
    // passes here and QDate rejects it.
    if (year < std::numeric_limits<int>::min() || year > std::numeric_limits<int>::max() || month > 12 || day > 31)
        return QDate();
    return QDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
}

QString PrintLongDate(const QDate& date, int64_t year, unsigned month, unsigned day)
{
    if (date.isValid())
        return QLocale().toString(date, QLocale::LongFormat);
    return QStringLiteral("%1-%2-%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}

QString PrintShortDate(const QDate& date)
{
    return QLocale().toString(date, QStringLiteral("ddd d MMM"));
}
