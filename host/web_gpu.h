#pragma once
// The web engine without a graphics context of its own: it serves only the hidden print views, which
// render in software. By default the engine has a shared OpenGL context made with the application
// object, which loads the system's GL driver (on a software renderer tens of megabytes and a few
// hundred milliseconds) at every start, printing or not.
#include <QByteArray>

namespace web_gpu {

// Keeps the engine from making its context, draws its views in software and gives it
// "--disable-gpu" unless its flags already name it. Call after the engine's library is loaded and
// before the application object is made.
void offForPrinting();
// The flag text with "--disable-gpu" added when it is not there.
QByteArray withGpuOff(const QByteArray& flags);

}  // namespace web_gpu
