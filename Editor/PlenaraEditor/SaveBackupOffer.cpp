/*
 * Finds a backup beside the database, asks the user, loads it and gives the result the original
 * file's path. Null covers no backup, a refusal and a failed load alike; only the last has already
 * shown an error.
 */
#include "SaveBackupOffer.h"

#include "ConferenceDB.h"
#include "DatabaseBackup.h"
#include "Prompts.h"
#include "Utf8.h"

#include <QDir>

std::unique_ptr<ConferenceDB> OfferSaveBackup(QWidget* parent, const QString& file)
{
    const std::string backup = FindDatabaseBackup(ToUtf8(file));
    if (backup.empty())
        return nullptr;
    MessageBoxRequest box;
    box.parent = parent;
    box.icon = QMessageBox::Question;
    box.text = QStringLiteral("A save of this database did not finish.");
    box.informativeText = QStringLiteral("The content from before that save is kept in %1. Open it? Saving it then "
                                         "puts it back in place of the damaged file.")
                              .arg(QDir::toNativeSeparators(FromUtf8(backup)));
    box.buttons = QMessageBox::Open | QMessageBox::Cancel;
    box.defaultButton = QMessageBox::Open;
    // Closing the box without a choice counts as Cancel, so nothing is loaded.
    if (!Prompts::Get().Message(box).Is(QMessageBox::Open))
        return nullptr;
    auto db = std::make_unique<ConferenceDB>(backup);
    if (!db->m_bOK) {
        // Gone or changed since it was found.
        Prompts::Get().Critical(parent, QStringLiteral("The database failed to load!"));
        return nullptr;
    }
    // Set only after loading, because the constructor has to read from the backup's path.
    db->m_Path = ToUtf8(file); // its floorplans lie beside the file it stands in for
    return db;
}
