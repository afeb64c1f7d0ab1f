#include "window/held_input_run.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <thread>

void runHoldingInput(const std::function<void()>& work) {
    QEventLoop loop;
    std::thread worker([&] {
        work();
        // Queued, so it lands even if the worker ends before the loop has started.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

void runOnThreadOf(QObject* context, const std::function<void()>& task) {
    if (QThread::currentThread() == context->thread())
        task();
    else
        QMetaObject::invokeMethod(context, task, Qt::BlockingQueuedConnection);
}
