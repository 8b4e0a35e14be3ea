/*
 * Moves commands from worker threads to the receiver's thread: post, under the mutex, queues a
 * call of the shared deliver function there, and close clears the receiver so later posts fail.
 * Each QueueHandle shares ownership of the queue, so a worker may still post after the window has
 * gone and gets the closed error.
 */
#include "window_event_sink.h"

#include <QMetaObject>

namespace {

class QueueHandle : public EventSink {
public:
    explicit QueueHandle(std::shared_ptr<CommandQueue> queue) : queue_(std::move(queue)) {}

    kr::Result<> submit_command(Command command) override {
        return queue_->post(std::move(command));
    }

private:
    std::shared_ptr<CommandQueue> queue_;
};

}  // namespace

CommandQueue::CommandQueue(QObject* receiver, Deliver deliver)
    : receiver_(receiver), deliver_(std::make_shared<const Deliver>(std::move(deliver))) {}

std::shared_ptr<CommandQueue> CommandQueue::open(QObject* receiver, Deliver deliver) {
    // The constructor is private, so make_shared cannot reach it; owning the queue through a
    // shared_ptr is also what handle's shared_from_this needs.
    return std::shared_ptr<CommandQueue>(new CommandQueue(receiver, std::move(deliver)));
}

kr::Result<> CommandQueue::post(Command command) {
    std::lock_guard lock(mutex_);
    if (receiver_ == nullptr) {
        return std::unexpected(kr::Error(kr::SinkError{.closed = true}));
    }
    // Queued calls to one receiver run in the order they were queued; one still queued
    // when the receiver is destroyed is dropped with it.
    const bool queued = QMetaObject::invokeMethod(
        receiver_, [deliver = deliver_, command = std::move(command)] { (*deliver)(command); },
        Qt::QueuedConnection);
    if (!queued) {
        return std::unexpected(kr::Error(kr::SinkError{}));
    }
    return {};
}

void CommandQueue::close() {
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;
}

std::unique_ptr<EventSink> CommandQueue::handle() {
    return std::make_unique<QueueHandle>(shared_from_this());
}
