/*
 * Builds a building's web map address from a configurable base and hands it to a replaceable
 * opener, which starts out as the empty function that stands for the desktop.
 */
#include "tabs/MapLink.h"

#include "EditorSettings.h"
#include <QDesktopServices>

#include <utility>

namespace {
UrlOpener& Opener()
{
    static UrlOpener opener;
    return opener;
}
} // namespace

QString MapBaseAddress()
{
    QSettings settings = EditorSettings::Store();
    return settings.value(EditorSettings::Keys::MapBaseAddress(), QStringLiteral("https://maps.google.com/"))
        .toString();
}

QUrl BuildingMapUrl(const QString& base, double latitude, double longitude, const QString& name)
{
    QString text = base;
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    // arg() with three arguments substitutes in one pass, so a "%20" in the encoded name is never
    // taken for a place marker. Latitude 50.123456 is written as 50.1235.
    text += QStringLiteral("maps?q=%1,+%2+(%3)&iwloc=A&hl=en")
                .arg(QString::number(latitude, 'g', 6), QString::number(longitude, 'g', 6),
                     QString::fromLatin1(QUrl::toPercentEncoding(name)));
    return QUrl(text);
}

void OpenUrl(const QUrl& url)
{
    if (Opener())
        Opener()(url);
    else
        QDesktopServices::openUrl(url);
}

UrlOpener SetUrlOpener(UrlOpener opener)
{
    return std::exchange(Opener(), std::move(opener));
}
