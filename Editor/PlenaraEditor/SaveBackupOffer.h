#pragma once

// After a database failed to load: the copy of its content that an unfinished save kept beside it, offered to
// the user.

#include <QString>

#include <memory>

class ConferenceDB;
class QWidget;

// When such a copy lies beside `file`, asks whether to open it. The database read from it, to be shown as `file`
// with unsaved changes (saving puts it back and removes the copies); null when there is no copy or the user
// declined.
std::unique_ptr<ConferenceDB> OfferSaveBackup(QWidget* parent, const QString& file);
