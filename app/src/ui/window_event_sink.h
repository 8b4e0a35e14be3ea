// The window's external-event sink: handles that worker threads own post commands to the
// GUI thread, where they arrive in the order posted. Once the window closes, posting fails.
#pragma once

#include "update_commands.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

class CommandQueue : public std::enable_shared_from_this<CommandQueue> {
public:
    using Deliver = std::function<void(const Command&)>;

    // `deliver` runs on `receiver`'s thread for each command, for as long as `receiver` lives.
    static std::shared_ptr<CommandQueue> open(QObject* receiver, Deliver deliver);

    kr::Result<> post(Command command);
    // On purpose: from now on every post fails with a closed SinkError.
    void close();

    // A new handle for a worker.
    std::unique_ptr<EventSink> handle();

private:
    CommandQueue(QObject* receiver, Deliver deliver);

    std::mutex mutex_;
    QObject* receiver_;  // null once closed
    std::shared_ptr<const Deliver> deliver_;
};
