// The GUI thread's side of a firmware update, with the worker never run.
#include "update_handlers.h"

#include "fake_sink.h"
#include "sample_data.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

namespace {

// Copying a Command shares its one UpdateOutcome through the shared_ptr. Taking through the copy
// therefore empties it for the original as well. The test expects code -3 to print as
// invalid_device.
TEST(TakeOnce, ASecondTakeFindsItEmptyAlsoThroughACopy) {
    const Command command = complete_command(std::unexpected(kr::make_error(-3)));
    const Command copy = command;
    auto& holder = std::get<std::shared_ptr<UpdateOutcome>>(copy.payload);
    auto first = holder->take();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->error().to_string(), "Korvel library error. Code invalid_device");
    EXPECT_FALSE(std::get<std::shared_ptr<UpdateOutcome>>(command.payload)->take().has_value());
}

// Each progress command puts the state in Updating with the fraction it carries, and on_command
// reports it handled.
TEST(OnCommand, ProgressSetsUpdatingWhateverTheStateWas) {
    KorvelAppData data = sample_data();
    const UpdateEnvironment environment;
    EXPECT_TRUE(on_command(data, progress_command(0.25), environment));
    EXPECT_EQ(std::get<Updating>(data.update_state).progress, 0.25);
    EXPECT_TRUE(on_command(data, progress_command(1.0), environment));
    EXPECT_EQ(std::get<Updating>(data.update_state).progress, 1.0);
}

// A failed completion ends Updating and shows the outermost context, while keeping KrError -9 as
// its cause. Both current_state and pending_state stay exactly as before, including the pending ID
// LED.
TEST(OnCommand, FailedCompletionShowsTheErrorAndKeepsTheBoard) {
    KorvelAppData data = sample_data();
    data.update_state = Updating{0.5};
    data.pending_state.id_led_state = KR_ID_LED_STATE_ON;
    const KorvelAppData before = data;
    const Command completion =
        complete_command(std::unexpected(kr::make_error(-9).context("Update status is failed")));

    EXPECT_TRUE(on_command(data, completion, UpdateEnvironment{}));
    EXPECT_FALSE(is_updating(data));
    EXPECT_EQ(error_text(data), "Update status is failed");
    EXPECT_EQ(std::get<kr::KrError>((*data.error)->cause()).code, -9);
    EXPECT_EQ(data.current_state, before.current_state);
    EXPECT_EQ(data.pending_state, before.pending_state);

    const KorvelAppData after_first = data;
    // Replaying the same completion finds its outcome already taken, so on_command returns false
    // and changes nothing.
    EXPECT_FALSE(on_command(data, completion, UpdateEnvironment{})) << "the holder was emptied already";
    EXPECT_TRUE(same(after_first, data));
}

// on_command returns false and leaves data unchanged for an unknown name. It does the same for a
// known name whose payload is the wrong type: a progress carrying an outcome pointer, or a
// completion carrying a number.
TEST(OnCommand, LeavesOtherCommandsAlone) {
    KorvelAppData data = sample_data();
    const KorvelAppData before = data;
    EXPECT_FALSE(on_command(data, Command{"some_other_command", 0.5}, UpdateEnvironment{}));
    EXPECT_FALSE(on_command(data, Command{FW_UPDATE_PROGRESS, std::shared_ptr<UpdateOutcome>()}, UpdateEnvironment{}));
    EXPECT_FALSE(on_command(data, Command{FW_UPDATE_COMPLETE, 1.0}, UpdateEnvironment{}));
    EXPECT_TRUE(same(before, data));
}

// Choosing a file moves the state to Updating at 0 progress, makes one sink and hands one job to
// start_worker. The job is kept but never run.
TEST(OnCommand, ChosenFileStartsOneWorker) {
    KorvelAppData data = sample_data();
    int sinks_made = 0;
    std::optional<WorkerJob> job;
    const UpdateEnvironment environment{
        .sink = [&] {
            ++sinks_made;
            return std::make_unique<FakeSink>(std::make_shared<PostedCommands>());
        },
        .start_worker = [&](WorkerJob started) -> kr::Result<> {
            job = std::move(started);
            return {};
        },
    };
    EXPECT_TRUE(on_command(data, OpenFileReply{"/nowhere/image.bin"}, environment));
    EXPECT_EQ(std::get<Updating>(data.update_state).progress, 0.0);
    EXPECT_EQ(sinks_made, 1);
    EXPECT_TRUE(job.has_value());
}

// When start_worker fails, the update ends at once and the shown error is the system's text for
// EAGAIN.
TEST(OnCommand, WorkerThatCannotStartEndsTheUpdateWithItsError) {
    KorvelAppData data = sample_data();
    const UpdateEnvironment environment{
        .sink = [] { return std::make_unique<FakeSink>(std::make_shared<PostedCommands>()); },
        .start_worker = [](WorkerJob) -> kr::Result<> {
            return std::unexpected(kr::Error(kr::IoError{std::error_code(EAGAIN, std::system_category())}));
        },
    };
    EXPECT_TRUE(on_command(data, OpenFileReply{"image.bin"}, environment));
    EXPECT_FALSE(is_updating(data));
    EXPECT_EQ(error_text(data), "Resource temporarily unavailable (os error 11)");
}

}  // namespace
