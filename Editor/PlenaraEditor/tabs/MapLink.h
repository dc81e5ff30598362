#pragma once

// The link that shows a building on a web map, and the desktop's URL opener that opens it.

#include <QString>
#include <QUrl>

#include <functional>

// The map service's base address: the setting "maps/baseAddress" of the editor's settings, or Google Maps.
QString MapBaseAddress();

// `base` (a "/" is added when it lacks one), then "maps?q=<lat>,+<lon>+(<name>)&iwloc=A&hl=en" with both
// coordinates in general format with six significant digits. The name is percent-encoded, so that "&", "#" or
// "+" in it stay part of the name and cannot end the query or add parameters.
QUrl BuildingMapUrl(const QString& base, double latitude, double longitude, const QString& name);

// Opens `url` in the desktop's browser (the outcome is ignored).
void OpenUrl(const QUrl& url);

// Replaces the opener (tests record the URL instead of starting a browser); returns the one replaced. An empty
// opener stands for the desktop's.
using UrlOpener = std::function<void(const QUrl&)>;
UrlOpener SetUrlOpener(UrlOpener opener);
