#include "window/run/held_input_run.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QThread>
#include <QWheelEvent>
#include <QWindow>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A pointer event's values, from which the event is made again when it is handed on: an event
// point that Qt keeps for the pointing device is shared with the events made from it and changes
// with the next one, so a kept event would lose its positions.
struct PointerValues {
    QEvent::Type type;
    QPointF position;
    QPointF scenePosition;
    QPointF globalPosition;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    const QPointingDevice* device;
    quint64 timestamp;
};

PointerValues valuesOf(const QSinglePointEvent& event) {
    return {event.type(),           event.position(),       event.scenePosition(),
            event.globalPosition(), event.button(),         event.buttons(),
            event.modifiers(),      event.pointingDevice(), event.timestamp()};
}

// What hands a held event on: it makes the event anew; empty for an event that is not held.
using EventMaker = std::function<std::unique_ptr<QEvent>()>;

EventMaker makerFor(const QEvent& event) {
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            const auto& mouse = static_cast<const QMouseEvent&>(event);
            return [v = valuesOf(mouse), source = mouse.source()] {
                auto made = std::make_unique<QMouseEvent>(v.type, v.position, v.scenePosition,
                                                          v.globalPosition, v.button, v.buttons,
                                                          v.modifiers, source, v.device);
                made->setTimestamp(v.timestamp);
                return made;
            };
        }
        case QEvent::Wheel: {
            const auto& wheel = static_cast<const QWheelEvent&>(event);
            return [v = valuesOf(wheel), pixels = wheel.pixelDelta(), angle = wheel.angleDelta(),
                    phase = wheel.phase(), inverted = wheel.inverted(), source = wheel.source()] {
                auto made = std::make_unique<QWheelEvent>(v.position, v.globalPosition, pixels,
                                                          angle, v.buttons, v.modifiers, phase,
                                                          inverted, source, v.device);
                made->setTimestamp(v.timestamp);
                return made;
            };
        }
        case QEvent::Enter: {
            const auto& enter = static_cast<const QEnterEvent&>(event);
            return [v = valuesOf(enter)] {
                return std::make_unique<QEnterEvent>(v.position, v.scenePosition, v.globalPosition,
                                                     v.device);
            };
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // A key event holds no event point, so a copy keeps everything.
            std::shared_ptr<QEvent> copy(event.clone());
            return [copy] { return std::unique_ptr<QEvent>(copy->clone()); };
        }
        case QEvent::Leave:
            return [] { return std::make_unique<QEvent>(QEvent::Leave); };
        default:
            return {};
    }
}

// Input that goes to a window but cannot be handed on again faithfully; it is dropped while
// input is held.
bool isOtherInput(QEvent::Type type) {
    switch (type) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
            return true;
        default:
            return false;
    }
}

}  // namespace

InputHold::InputHold(Filter letThrough) : letThrough_(std::move(letThrough)) {
    QCoreApplication::instance()->installEventFilter(this);
}

InputHold::~InputHold() {
    stopHolding();
}

void InputHold::stopHolding() {
    if (!holding_)
        return;
    holding_ = false;
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputHold::eventFilter(QObject* watched, QEvent* event) {
    if (holding_ && event->type() == QEvent::InputMethod) {
        // An input method's text goes straight to the focus object, not through its window:
        // held there, in its place among the keys.
        std::shared_ptr<QEvent> copy(event->clone());
        held_.push_back({watched, event->type(),
                         [copy] { return std::unique_ptr<QEvent>(copy->clone()); }});
        return true;
    }
    if (!holding_ || !watched->isWindowType())
        return false;
    auto* window = static_cast<QWindow*>(watched);
    if (isOtherInput(event->type()))
        return true;
    EventMaker make = makerFor(*event);
    if (!make || (letThrough_ && letThrough_(window, *event)))
        return false;
    // Qt hands a widget the double click in place of the press that began it.
    if (event->type() == QEvent::MouseButtonDblClick && !held_.empty() &&
        held_.back().target == window && held_.back().type == QEvent::MouseButtonPress)
        held_.pop_back();
    held_.push_back({window, event->type(), std::move(make)});
    return true;
}

void InputHold::release() {
    stopHolding();
    std::vector<Held> held = std::move(held_);
    held_.clear();
    for (const Held& input : held) {
        if (input.target.isNull())
            continue;
        const std::unique_ptr<QEvent> event = input.make();
        QCoreApplication::sendEvent(input.target, event.get());
    }
}

bool runBeside(const std::function<void(std::stop_token)>& work) {
    QEventLoop loop;
    bool finished = false;
    std::jthread worker([&](std::stop_token stop) {
        work(stop);
        // Queued, so it lands even if the worker ends before the loop has started. When the loop
        // is gone by then, Qt drops it with the loop.
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                finished = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    });
    loop.exec();
    // Without `finished`, the loop was left because the application is exiting: the work is
    // abandoned, and its thread is joined before anything it uses goes away.
    worker.request_stop();
    worker.join();
    return finished;
}

bool runOnThreadOf(QObject* context, std::function<void()> task, std::stop_token stop) {
    if (QThread::currentThread() == context->thread()) {
        task();
        return true;
    }
    struct Handoff {
        std::mutex mutex;
        std::condition_variable_any ran;
        bool done = false;
        bool abandoned = false;
    };
    const auto handoff = std::make_shared<Handoff>();
    QMetaObject::invokeMethod(
        context,
        [handoff, task = std::move(task)] {
            {
                const std::lock_guard lock(handoff->mutex);
                if (handoff->abandoned)
                    return;
            }
            task();
            const std::lock_guard lock(handoff->mutex);
            handoff->done = true;
            handoff->ran.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(handoff->mutex);
    if (handoff->ran.wait(lock, stop, [&] { return handoff->done; }))
        return true;
    handoff->abandoned = true;
    return false;
}
