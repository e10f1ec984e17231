#include "print_dialog_place.h"

QPoint printDialogPlace(const QRect& host, const QSize& dialog, const std::optional<QRect>& workArea) {
    // Integer halves truncate towards zero, as the window's own arithmetic does.
    int x = host.left() + (host.width() - dialog.width()) / 2;
    int y = host.top() + (host.height() - dialog.height()) / 2;
    if (workArea) {
        // QRect's right and bottom are the last pixel inside; the edges are one further.
        const int right = workArea->left() + workArea->width();
        const int bottom = workArea->top() + workArea->height();
        if (x + dialog.width() > right) x = right - dialog.width();
        if (y + dialog.height() > bottom) y = bottom - dialog.height();
        if (x < workArea->left()) x = workArea->left();
        if (y < workArea->top()) y = workArea->top();
    }
    return {x, y};
}
