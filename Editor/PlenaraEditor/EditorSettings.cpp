#include "EditorSettings.h"

#include <QCoreApplication>

namespace EditorSettings {

void SetApplicationNames()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganization));
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplication));
}

namespace Keys {

QString PerFile(const QString& group, const QString& canonicalPath, const QString& name)
{
    // A path holds '/', which QSettings reads as a group separator; percent-encode it into one key segment.
    return group + QLatin1Char('/') + QString::fromLatin1(canonicalPath.toUtf8().toPercentEncoding()) +
           QLatin1Char('/') + name;
}

QString ImportMapping(const QString& entityKind, int columns)
{
    return QStringLiteral("import/mapping/%1/%2").arg(entityKind, QString::number(columns));
}

} // namespace Keys
} // namespace EditorSettings
