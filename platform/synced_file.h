#pragma once
// Files that must be whole on disk before they carry their name: the bytes are written under a
// temporary name and synced, and only then renamed or linked into place, so a kill or a power cut
// leaves either the old file or the new one, never a named file with bytes missing.
#include <QByteArray>
#include <QString>

namespace platform::synced_file {

// Writes the bytes to the path (created, or truncated, readable and writable by this user only)
// and syncs them to disk; throws std::runtime_error naming the path when any step fails.
void write(const QString& path, const QByteArray& bytes);
// Puts the bytes in place of the file at the path in one step: written and synced under a temporary
// name beside it, renamed over the path, and the folder synced. A failure leaves the old file as it
// was and throws std::runtime_error naming the path.
void replace(const QString& path, const QByteArray& bytes);
// Syncs the folder itself, so that a rename or link just made in it survives a power cut; a folder
// that cannot be synced is ignored (the file's own bytes are already on disk).
void syncFolder(const QString& folder);

}  // namespace platform::synced_file
