// Running slow work without freezing the window: the work goes to a worker thread while the
// window thread keeps painting and answering the window manager, but keeps user input waiting
// until the work is done. Input given meanwhile is handled afterwards, in order.
#pragma once

#include <functional>

class QObject;

// Runs `work` on a new thread and returns when it has finished. Meanwhile the calling thread
// processes every event except user input.
void runHoldingInput(const std::function<void()>& work);

// Runs `task` on the thread of `context` and returns when it has finished.
void runOnThreadOf(QObject* context, const std::function<void()>& task);
