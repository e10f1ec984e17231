#include "web_gpu.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QQuickWindow>

QT_BEGIN_NAMESPACE
// The engine itself reads the shared context through this hook of the toolkit's.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace {

QOpenGLContext* webGpuPlaceholder = nullptr;

// With the application object, while its thread's storage still lives.
void webGpuDropPlaceholder() {
    qt_gl_set_global_share_context(nullptr);
    delete webGpuPlaceholder;
    webGpuPlaceholder = nullptr;
}

}  // namespace

namespace web_gpu {

QByteArray withGpuOff(const QByteArray& flags) {
    const QByteArray off("--disable-gpu");
    for (const QByteArray& flag : flags.split(' '))
        if (flag == off) return flags;
    return flags.trimmed().isEmpty() ? off : flags + ' ' + off;
}

void offForPrinting() {
    // The engine makes its context as the application object starts unless one is set already: a
    // context never created stands in, and nothing asks it to share.
    if (!webGpuPlaceholder) {
        webGpuPlaceholder = new QOpenGLContext;
        qt_gl_set_global_share_context(webGpuPlaceholder);
        qAddPostRoutine(webGpuDropPlaceholder);
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, false);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", withGpuOff(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
}

}  // namespace web_gpu
