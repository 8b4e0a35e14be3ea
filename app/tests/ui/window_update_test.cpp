// A firmware update as the window runs it: the file dialog, the worker's commands, and
// closing the window while an update runs.
#include "window_fixture.h"

#include "fraction_bar.h"
#include "spinner.h"
#include "stepper.h"
#include "write_lease.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

// The path of a file in `files` that holds `bytes`.
QString write_image(const ScratchFolder& files, const std::vector<std::uint8_t>& bytes) {
    // Writes `bytes` to `firmware.bin` in the scratch folder and returns its path.
    return QString::fromStdString(files.write("firmware.bin", bytes).string());
}

std::vector<std::uint8_t> image_of(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The value is truncated to 8 bits. Because 7 is odd, each run of 256 bytes holds every
        // byte value once, for example 3, 10, 17. A dropped or misplaced chunk therefore shows up
        // in the comparison unless it is shifted by a multiple of 256.
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return bytes;
}

}  // namespace

TEST_F(WindowTest, AFirmwareUpdateShowsItsProgressAndReadsTheBoardAgain) {
    auto board = emulator.add_board();
    open_window();
    const auto image = image_of(3000);
    chosen_file = write_image(files, image);

    click(button("Update Firmware"));

    // The spinner and the progress bar stand in for the two buttons; the rest stays usable.
    EXPECT_TRUE(visible(window->findChild<Spinner*>()));
    EXPECT_TRUE(visible(window->findChild<FractionBar*>()));
    // The update has only just started, so the bar still reads 0.
    EXPECT_EQ(window->findChild<FractionBar*>()->value(), 0);
    // The Update row's button is hidden while the update runs, so only the caption is left.
    EXPECT_EQ(row("Update"), QStringList({"Update"}));
    EXPECT_FALSE(visible(button("Apply")));
    EXPECT_TRUE(button("Toggle", "LED")->isEnabled());
    EXPECT_TRUE(device_stepper()->isEnabled());

    // Waits for the update to end before the board's stored image is compared.
    ASSERT_TRUE(wait_for([&] { return !is_updating(window->data()); }));
    EXPECT_EQ(board->state().image, image);
    const QString firmware = QString::fromUtf8(board->state().firmware_version.text);
    // The firmware version must have changed from the board's "2.1.0", and the row shows the new
    // one.
    EXPECT_NE(firmware, QStringLiteral("2.1.0"));
    EXPECT_EQ(row("Firmware version"), QStringList({"Firmware version", firmware}));
    EXPECT_EQ(row("Update"), QStringList({"Update", "Update Firmware"}));
    EXPECT_EQ(error_label()->text(), QString());
}

TEST_F(WindowTest, AFailedUpdateShowsItsErrorAndLeavesTheBoardShown) {
    auto board = emulator.add_board();
    korvel::emulator::Faults faults;
    // The board's update is made to report an idle status partway through.
    faults.update = korvel::emulator::UpdateFault::go_idle;
    board->set_faults(faults);
    open_window();
    chosen_file = write_image(files, image_of(10));

    click(button("Update Firmware"));

    ASSERT_TRUE(wait_for([&] { return !is_updating(window->data()); }));
    EXPECT_EQ(error_label()->text(), QStringLiteral("Invalid 'idle' update status"));
    // The board's firmware version is unchanged, and the Update Firmware button is back.
    EXPECT_EQ(row("Firmware version"), QStringList({"Firmware version", "2.1.0"}));
    EXPECT_TRUE(visible(button("Update Firmware")));
}

// Chooses `path` in the next file dialog. Typed in, as selectFile() leaves the name box
// alone while it has the focus.
void choose_in_dialog(const QString& path) {
    // Each poll types the path into the name box and accepts. A failing ASSERT ends only this
    // lambda.
    answer_next_dialog([path](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        static_cast<QDialog*>(files)->accept();
    });
}

TEST_F(WindowTest, TheFileDialogHandsTheChosenImageToTheUpdate) {
    auto board = emulator.add_board();
    // The real file dialog is the chooser here, answered by `choose_in_dialog`.
    open_window(KorvelWindow::openFileDialog);
    const auto image = image_of(1500);
    choose_in_dialog(write_image(files, image));

    click(button("Update Firmware"));

    ASSERT_TRUE(wait_for([&] { return !is_updating(window->data()); }));
    EXPECT_EQ(board->state().image, image);
}

TEST_F(WindowTest, AFifoOrADeviceChosenInTheDialogFailsAtOnceAndLeavesTheBoardAlone) {
    auto board = emulator.add_board();
    const auto fifo = files / "firmware fifo";
    // A named pipe readable and writable only by its owner.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    open_window(KorvelWindow::openFileDialog);
    // The requests the board received during the opening read; the update must add none.
    const std::vector<std::uint32_t> requests_of_the_read = board->state().requests;

    for (const QString& path : {QString::fromStdString(fifo.string()), QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        choose_in_dialog(path);

        click(button("Update Firmware"));

        EXPECT_TRUE(wait_for([&] { return !is_updating(window->data()); }));
        // Both the pipe and the device fail with the same OS error, and the board receives no
        // request.
        EXPECT_EQ(error_label()->text(), QStringLiteral("Operation not supported (os error 95)"));
        EXPECT_EQ(board->state().requests, requests_of_the_read);
    }
}

// Another program holds a write lease on the chosen image, as a file server does for its
// client: the update waits until the holder lets go, and the board gets the image whole.
// Chosen without the dialog, whose own look at the file would end the lease first.
TEST_F(WindowTest, AnImageUnderAnotherProgramsLeaseReachesTheBoardOnceItIsLetGo) {
    auto board = emulator.add_board();
    open_window();
    const auto image = image_of(3000);
    chosen_file = write_image(files, image);
    WriteLease lease(chosen_file.toStdString());
    // The lease is in place before the update opens the file.
    ASSERT_EQ(lease.next_line(), "leased");

    click(button("Update Firmware"));

    ASSERT_TRUE(wait_for([&] { return !is_updating(window->data()); }));
    EXPECT_EQ(error_label()->text(), QString());
    EXPECT_EQ(board->state().image, image);
    // The holder reports that it let go, and the board still has the whole image.
    EXPECT_EQ(lease.next_line(), "released");
}

TEST_F(WindowTest, ACancelledFileQuestionChangesNothing) {
    emulator.add_board();
    open_window();
    // A copy of the data to compare against after the cancel.
    const KorvelAppData before = window->data();

    click(button("Update Firmware"));

    // `chosen_file` is empty, so the one question counts as a cancel and leaves the data the same.
    EXPECT_EQ(files_asked, 1);
    EXPECT_TRUE(same(before, window->data()));
}

TEST_F(WindowTest, TheProgressBarShowsTheFractionPosted) {
    emulator.add_board();
    open_window();

    // Posting a progress fraction is enough to put the window into the updating state.
    ASSERT_TRUE(window->eventSink()->submit_command(progress_command(0.25)));
    ASSERT_TRUE(wait_for([&] { return is_updating(window->data()); }));

    // The bar counts in thousandths: 0.25 gives 250.
    EXPECT_EQ(window->findChild<FractionBar*>()->value(), 250);
    EXPECT_TRUE(visible(window->findChild<FractionBar*>()));
}

TEST_F(WindowTest, ClosingDuringAnUpdateAsksWhetherToQuitAnyway) {
    emulator.add_board();
    open_window();
    auto sink = window->eventSink();
    ASSERT_TRUE(sink->submit_command(progress_command(0.5)));
    ASSERT_TRUE(wait_for([&] { return is_updating(window->data()); }));
    // The answer must be registered before `close`, because `close` blocks inside the question
    // box.
    const auto answer = [](QMessageBox::StandardButton choice) {
        answer_next_dialog([choice](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            box->button(choice)->click();
        });
    };

    answer(QMessageBox::No);
    // "No" refuses the close. The window stays open, and its event sink still takes commands.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(sink->submit_command(progress_command(0.6)));

    answer(QMessageBox::Yes);
    EXPECT_TRUE(window->close());
    // "Yes" closes the window, and from then on the sink refuses commands.
    EXPECT_FALSE(sink->submit_command(progress_command(0.7)));
}
