#pragma once
// The fixed virtual origin at which the hidden print view reads its document and the application's fonts.
#include <QString>
#include <QUrl>

namespace print_origin {

// A scheme of our own: the web engine lets no handler answer https.
QString scheme();
QString host();
// The one address of the document: path "/doc", nothing after it.
QUrl documentUrl();
// True for an address of the origin (scheme and host), whatever its path.
bool isOwn(const QUrl& url);
// Makes the scheme a secure, host-based one to the web engine. Must run before the QApplication is made
// (the engine reads the list once); later calls do nothing.
void registerScheme();
// Whether `registerScheme` ran in time for this process.
bool registered();

}  // namespace print_origin
