/*
 * Holds the window's data, a command queue that hands each worker command to onCommand on the GUI
 * thread, and the environment the update handlers need, and builds the widget tree from that data.
 * A chosen file and each delivered command both change the data through WindowData::edit, so the
 * widgets refresh only when something changed. Closing the window, or destroying it, closes the
 * queue first. After that, a worker's post fails instead of reaching a window that is going away.
 */
#include "window.h"

#include "korvel_version.h"
#include "layout.h"
#include "update_workers.h"
#include "window_event_sink.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QVBoxLayout>

KorvelWindow::KorvelWindow(KorvelAppData initial, std::chrono::milliseconds settle_time, FileChooser choose_file)
    : data_(std::move(initial)),
      commands_(CommandQueue::open(this, [this](const Command& c) { onCommand(c); })),
      choose_file_(std::move(choose_file)) {
    // Each call makes a new handle from a copy of the shared queue pointer, so a worker's handle
    // keeps the queue alive after the window has gone.
    environment_.sink = [commands = commands_] { return commands->handle(); };
    environment_.start_worker = start_update_worker;
    environment_.settle_time = settle_time;

    setWindowTitle(QStringLiteral("KorvelApp - " KORVEL_VERSION_TEXT));
    resize(400, 400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window's minimum size is left to the platform.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    content_ = ui_builder(data_, [this] { openFirmwareFile(); });
    layout->addWidget(content_);
}

KorvelWindow::~KorvelWindow() {
    commands_->close();
    // The widgets go first, while the data they work on is still there: an edit left
    // unfinished in the text box is handed on as the window loses the focus.
    delete content_;
}

std::unique_ptr<EventSink> KorvelWindow::eventSink() const {
    return commands_->handle();
}

QString KorvelWindow::openFileDialog(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent);
}

void KorvelWindow::openFirmwareFile() {
    const QString chosen = choose_file_(this);
    // An empty path means the user cancelled, so no update starts and the data stays as it was.
    if (chosen.isEmpty()) {
        return;
    }
    const OpenFileReply reply{QFileInfo(chosen).filesystemFilePath()};
    data_.edit([&](KorvelAppData& d) { on_command(d, reply, environment_); });
}

void KorvelWindow::onCommand(const Command& command) {
    data_.edit([&](KorvelAppData& d) { on_command(d, command, environment_); });
}

void KorvelWindow::closeEvent(QCloseEvent* event) {
    if (is_updating(data())) {
        const auto answer = QMessageBox::warning(
            this, windowTitle(),
            tr("A firmware update is running. If the program quits now, the board may be left without "
               "working firmware.\n\nQuit anyway?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // No is the default button, so anything but an explicit Yes keeps the window open and the
        // update running.
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    commands_->close();
    event->accept();
}
