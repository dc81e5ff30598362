#pragma once

// Every key the editor keeps between runs, in one place. The organization and application names are set once in
// main (QCoreApplication); Store() names them itself too, so a window built without main (the tests) reads and
// writes the same settings.
//
// Adding a setting: one key below (or one key function for keys that carry a file or an entity kind), then read
// and write it through Store().

#include <QSettings>
#include <QString>

namespace EditorSettings {

inline const char* const kOrganization = "Agendarium";
inline const char* const kApplication = "Agendarium DB Editor";

// QSettings is neither copyable nor movable; this returns it by guaranteed elision.
inline QSettings Store()
{
    return QSettings(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication));
}

// Sets the application's organization and application names (main calls this before anything reads settings).
void SetApplicationNames();

namespace Keys {
inline QString RecentFiles()
{
    return QStringLiteral("files/recent");
}
inline QString WindowGeometry()
{
    return QStringLiteral("window/geometry");
}
inline QString Splitter(const QString& objectName)
{
    return QStringLiteral("window/splitter/") + objectName;
}
inline QString MailGroup()
{
    return QStringLiteral("mail");
}
inline QString MapBaseAddress()
{
    return QStringLiteral("maps/baseAddress");
}
// Minutes each talk gets when talks are scheduled into a session in bulk.
inline QString SlotMinutes()
{
    return QStringLiteral("schedule/slotMinutes");
}
// Per database file: `canonicalPath` is the file's canonical path; `name` the setting (e.g. "timeZone").
QString PerFile(const QString& group, const QString& canonicalPath, const QString& name);
// What the last export of a database file chose: "format", "timeZone", "dayChange".
inline QString ScheduleExport(const QString& canonicalPath, const QString& name)
{
    return PerFile(QStringLiteral("export"), canonicalPath, name);
}
// The column mapping last chosen for an entity kind, for files of `columns` columns.
QString ImportMapping(const QString& entityKind, int columns);
} // namespace Keys

} // namespace EditorSettings
