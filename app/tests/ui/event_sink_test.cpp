// The external-event sink: commands from another thread reach the GUI thread in order,
// and posting fails once the window is gone.
#include "window_fixture.h"

#include "window_event_sink.h"

#include <QObject>

#include <thread>
#include <vector>

// The worker posts 200 fractions through the queue's handle and is joined before any check. The
// GUI thread then hands them to the callback, and wait_for waits until all have arrived, so the
// order check sees the full list.
TEST(CommandQueueTest, CommandsFromAWorkerArriveInOrder) {
    test_application();
    QObject receiver;
    std::vector<double> arrived;
    auto queue = CommandQueue::open(&receiver, [&](const Command& command) {
        arrived.push_back(std::get<double>(command.payload));
    });
    std::vector<double> posted;
    for (int i = 0; i < 200; ++i) {
        posted.push_back(i / 200.0);
    }

    std::thread worker([&posted, sink = queue->handle()] {
        for (double fraction : posted) {
            ASSERT_TRUE(sink->submit_command(progress_command(fraction)));
        }
    });
    worker.join();

    EXPECT_TRUE(wait_for([&] { return arrived.size() == posted.size(); }));
    EXPECT_EQ(arrived, posted);
}

// The sink handle outlives the window. Posting after reset fails, and its cause is marked as
// closed rather than as some other failure.
TEST_F(WindowTest, PostingFailsOnceTheWindowIsGone) {
    open_window();
    auto sink = window->eventSink();

    window.reset();

    auto posted = sink->submit_command(progress_command(0.5));
    ASSERT_FALSE(posted);
    EXPECT_EQ(posted.error().to_string(), "Window missing for external event");
    EXPECT_TRUE(std::get<kr::SinkError>(posted.error().cause()).closed) << "the window was closed on purpose";
}
