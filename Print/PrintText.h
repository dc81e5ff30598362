#pragma once

// Texts of the printed programme: every string from the database is cleaned (valid UTF-8, no control
// characters) and made one line; times and dates are formatted alike on the grid and in the booklet.

#include "Indexable.h"

#include <QDate>
#include <QFont>
#include <QString>

#include <cstdint>
#include <string>

class ConferenceDB;

QFont PrintFont(double pointSize, bool bold = false);
// Cleaned, white space collapsed to single spaces.
QString PrintText(const std::string& s);
// As PrintText, or `untitled` when nothing remains.
QString PrintTitle(const std::string& s, const QString& untitled);
// The person's display name; empty when `person` names no one.
QString PrintPersonName(const ConferenceDB& db, index_t person);
// "9:05" for 545 minutes after midnight; any value prints without overflow.
QString PrintClock(int minutes);
// "9:00–10:30"
QString PrintSpan(int start, int end);
// An invalid QDate when the date does not exist for QDate.
QDate PrintDate(int64_t year, unsigned month, unsigned day);
// The locale's long date ("Monday, 24 October 2011"); the numbers when QDate cannot hold the date.
QString PrintLongDate(const QDate& date, int64_t year, unsigned month, unsigned day);
// "Mon 24 Oct"
QString PrintShortDate(const QDate& date);
