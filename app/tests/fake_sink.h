// An external-event sink that records what a worker posts, can act on each post as it
// arrives, and can refuse after a given number of commands as a closed window does.
#pragma once

#include "update_commands.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

struct PostedCommands {
    std::mutex mutex;
    std::vector<Command> commands;
    std::size_t accepted_limit = std::numeric_limits<std::size_t>::max();
    // What a post beyond the limit fails with.
    kr::SinkError refusal;
    // Runs on the worker's thread before each post is taken or refused.
    std::function<void()> on_submit = [] {};

    std::vector<Command> taken() {
        std::lock_guard lock(mutex);
        return commands;
    }

    // The fractions of the progress commands, in order.
    std::vector<double> progress() {
        std::vector<double> fractions;
        for (const auto& command : taken()) {
            if (command.selector == FW_UPDATE_PROGRESS) {
                fractions.push_back(std::get<double>(command.payload));
            }
        }
        return fractions;
    }
};

class FakeSink : public EventSink {
public:
    explicit FakeSink(std::shared_ptr<PostedCommands> posted) : posted_(std::move(posted)) {}

    kr::Result<> submit_command(Command command) override {
        posted_->on_submit();
        std::lock_guard lock(posted_->mutex);
        if (posted_->commands.size() >= posted_->accepted_limit) {
            return std::unexpected(kr::Error(posted_->refusal));
        }
        posted_->commands.push_back(std::move(command));
        return {};
    }

private:
    std::shared_ptr<PostedCommands> posted_;
};
