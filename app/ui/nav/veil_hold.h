#pragma once
// VeilHold: keeps the veil of a dialog that closes meanwhile over its window until the work its
// answer starts is under way. UI thread.
#include <QObject>
#include <functional>

#include "app_export.h"

// While one is alive, a closing dialog's veil stays up (taking taps, the focus already handed
// back) until the last hold is released, or at the latest kMaxMs after the close. A screen that
// goes straight to the store and the server after an answer takes one before asking: their jobs
// are then posted and the request written before the window repaints without the veil, and the
// repaint runs while they are answered instead of ahead of their replies.
class NUV_APP_EXPORT VeilHold {
  public:
    // Past this the veil goes whatever the hold: longer would show as a lag.
    static constexpr int kMaxMs = 5;

    VeilHold();
    // Releases it when it was not released before.
    ~VeilHold();
    VeilHold(const VeilHold&) = delete;
    VeilHold& operator=(const VeilHold&) = delete;

    // Lets go (once); a veil waiting for no other hold goes now.
    void release();

    // Runs `lift` once no hold is left: at once when none is, else when the last is released or
    // kMaxMs have passed, whichever comes first; never once `context` is gone.
    static void whenFree(QObject* context, std::function<void()> lift);

  private:
    bool held_ = true;
};
