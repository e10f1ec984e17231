#pragma once
// A record of the calls that make a file durable (fsync, fdatasync) and that give it its name
// (rename, link), made by anything in the test process while a trace is on. The calls themselves go
// on to the C library unchanged.
#include <QString>
#include <QStringList>

namespace file_sync_trace {

// Starts a new record.
void start();
// Ends the record and returns it: "sync <path>", "rename <from> -> <to>", "link <from> -> <to>", in
// the order the calls were made.
QStringList stop();

}  // namespace file_sync_trace
