// KorvelApp's one window: it owns the data, shows it through the widget tree, and takes
// the firmware-update worker's commands from its event sink.
#pragma once

#include "update_handlers.h"
#include "window_data.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class CommandQueue;

class KorvelWindow : public QWidget {
    Q_OBJECT

public:
    // Asks the user for a firmware image over `parent`: its path, or the empty text when the
    // user cancels.
    using FileChooser = std::function<QString(QWidget* parent)>;

    // `settle_time`: how long to wait after a successful update before reading the board.
    explicit KorvelWindow(KorvelAppData initial, std::chrono::milliseconds settle_time = std::chrono::seconds(3),
                          FileChooser choose_file = openFileDialog);
    ~KorvelWindow() override;

    // The toolkit's open-file dialog with its default options: no filter, no title, one file.
    static QString openFileDialog(QWidget* parent);

    const KorvelAppData& data() const { return data_.get(); }

    // The external-event sink; a handle may be moved to another thread.
    std::unique_ptr<EventSink> eventSink() const;

protected:
    // While an update runs, asks first: quitting may leave the board without working firmware.
    void closeEvent(QCloseEvent* event) override;

private:
    void openFirmwareFile();
    void onCommand(const Command& command);

    WindowData data_;
    std::shared_ptr<CommandQueue> commands_;
    UpdateEnvironment environment_;
    FileChooser choose_file_;
    QWidget* content_;
};
