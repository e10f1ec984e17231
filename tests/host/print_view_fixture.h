#pragma once
// One print channel, and so one web view, for every test of the process: the web engine is slow to start.
#include <QByteArray>
#include <QString>
#include <QVariant>

#include "host_context.h"

class PrintChannel;

namespace print_fixture {

// The channel every print test shares; made at first use, gone before the application object.
PrintChannel& channel();
// The build's font assets ("data/assets/fonts" beside the program).
QString fontsDir();
// A file in the build folder for pictures and PDFs the tests leave behind.
QString outPath(const QString& name);
// Calls the shared channel and waits for the reply.
nuv::ChannelReply call(const QString& method, const QVariantMap& args = {});
// Evaluates `script` in the loaded document through the channel's DevTools call; the value as JSON text.
QByteArray evalJson(const QString& script);

}  // namespace print_fixture
