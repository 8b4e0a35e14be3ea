/*
 * Builds the window's widgets once and ties each one to the shared WindowData, so nothing here
 * changes a widget after construction. Labels get their text through show_text; the steppers, the
 * number box and the radio buttons read and write the data through bind; buttons run their actions
 * through on_click and data.edit. Most rows are a caption of fixed width beside a value, with each
 * row centred in one column. The two clock-source rows and the sample-rate row instead span the
 * column's width. A stretch ahead of the bottom box keeps the error line and Apply at the window's
 * foot.
 */
#include "layout.h"

#include "data_radio_button.h"
#include "fraction_bar.h"
#include "margin_button.h"
#include "number_box.h"
#include "spinner.h"
#include "stepper.h"
#include "switch_box.h"
#include "widget_wiring.h"

#include "bindings.h"
#include "control_actions.h"
#include "kr.h"
#include "sample_rate_text.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <initializer_list>
#include <limits>

namespace {

// Width in pixels of every caption made by labeled_row, whatever its text; a longer caption gets
// no more room.
constexpr int caption_width = 150;
// Labels keep their text a little off their neighbours.
constexpr int label_inset = 2;
// Margin in pixels around the faces of "Update Firmware" and "Apply"; only Apply counts a click on
// that margin.
constexpr int button_margin = 5;
// The range covers every finite double, so the clamp in Stepper::emitStep does not narrow any
// finite step result.
constexpr double stepper_minimum = std::numeric_limits<double>::lowest();
constexpr double stepper_maximum = std::numeric_limits<double>::max();
constexpr double stepper_step = 1.0;

// Strips margins and spacing so children sit flush; the only gaps are label insets and explicit
// spacers. Returns its argument so a freshly made layout can be wrapped in one expression.
template <class Layout>
Layout* bare(Layout* layout) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Children side by side at their natural widths; the row is as wide as they need.
QWidget* plain_row(std::initializer_list<QWidget*> children) {
    auto* row = new QWidget;
    auto* layout = bare(new QHBoxLayout(row));
    for (QWidget* child : children) {
        layout->addWidget(child);
    }
    // A fixed policy holds the row at its size hint, the children's summed widths, so a parent
    // layout neither stretches nor squeezes it.
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return row;
}

// Children packed from the left; the row takes all the width offered.
QWidget* filling_row(std::initializer_list<QWidget*> children) {
    auto* row = new QWidget;
    auto* layout = bare(new QHBoxLayout(row));
    for (QWidget* child : children) {
        layout->addWidget(child);
    }
    // The stretch soaks up extra width after the last child, keeping the children packed at the
    // left while the Preferred policy below lets the row widen.
    layout->addStretch(1);
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return row;
}

// A zero-height widget used only as a horizontal gap of `length` pixels.
QWidget* fixed_spacer(int length) {
    auto* spacer = new QWidget;
    spacer->setFixedSize(length, 0);
    return spacer;
}

QLabel* fixed_label(const QString& text) {
    auto* label = new QLabel(text);
    // Plain text stops strings from the data, such as version or error text, from being read as
    // rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(label_inset, 0, label_inset, 0);
    return label;
}

QLabel* data_label(WindowData& data, TextOf text) {
    // The label starts empty; its text comes from the follower that show_text registers with the
    // data.
    auto* label = fixed_label({});
    show_text(data, label, std::move(text));
    return label;
}

QString text_of(std::string_view text) {
    // The length is passed explicitly, so the view need not be null-terminated.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Stepper* stepper(const QString& name) {
    // Steppers show no text, so the accessible name is the only thing assistive tools can announce
    // for them.
    auto* stepper = new Stepper(stepper_minimum, stepper_maximum, stepper_step);
    stepper->setAccessibleName(name);
    return stepper;
}

QPushButton* toggle(WindowData& data, const QString& caption, ClickAction action) {
    // Every setting's button reads "Toggle"; the caption in the accessible description is what
    // tells them apart.
    auto* button = new QPushButton(QStringLiteral("Toggle"));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setAccessibleDescription(caption);
    on_click(data, button, action);
    return button;
}

QWidget* device_id_value(WindowData& data) {
    auto* index = stepper(QStringLiteral("Device ID"));
    // Each step, repeats included, writes the pending index through the binding. reload_on_click
    // runs once per mouse release over the stepper, or once per arrow, plus or minus key. In both
    // cases it runs after the step, so the reload sees the last stepped index.
    bind(data, index, binding_of<device_index_binding>());
    on_click(data, index, reload_on_click);
    return plain_row({
        data_label(data, [](const KorvelAppData& d) { return QString::number(d.pending_state.device_index); }),
        index,
    });
}

QWidget* setting_value(WindowData& data, const QString& caption, bool repeat_caption, TextOf text,
                       ClickAction toggle_action) {
    // With repeat_caption the caption appears again beside the value, as in the two trigger rows;
    // LED passes false and shows only the value and the button.
    auto* value = data_label(data, std::move(text));
    auto* button = toggle(data, caption, toggle_action);
    return repeat_caption ? filling_row({fixed_label(caption), value, button}) : filling_row({value, button});
}

QWidget* clock_source_row(WindowData& data, const QString& text, kr_clock_source_t own) {
    // The radio is checked exactly when the data's clock source equals `own`, and clicking it
    // writes `own`. Two such rows, internal and external, sit on either side of the sample-rate
    // row.
    auto* radio = new DataRadioButton(text);
    bind_clock_source(data, radio, own);
    return filling_row({radio});
}

QWidget* sample_rate_row(WindowData& data) {
    const QString name = QStringLiteral("Sample Rate (MHz)");
    // The box shows values through format_sample_rate. It refuses any keystroke that leaves text
    // parse_sample_rate rejects, because NumberBox's validator calls the same parse.
    auto* box = new NumberBox([](double value) { return QString::fromStdString(format_sample_rate(value)); },
                              [](const QString& text) { return parse_sample_rate(text.toStdString()); });
    box->setAccessibleName(name);
    // The box and the stepper are bound to the same value, so an edit in either goes into the data
    // and both then follow it.
    bind(data, box, binding_of<frequency_mhz_binding>());
    auto* rate = stepper(name);
    bind(data, rate, binding_of<frequency_mhz_binding>());
    auto* label = fixed_label(name);
    // The buddy lets the label hand keyboard focus to the box.
    label->setBuddy(box);
    return filling_row({fixed_spacer(1), label, box, rate});
}

QWidget* update_value(WindowData& data, std::function<void()> open_firmware_file) {
    auto* spinner = new Spinner;
    spinner->setAccessibleName(QStringLiteral("Update"));
    // With MarginClicks::ignored, only a click on the face, not on the margin, opens the file.
    auto* button = new MarginButton(QStringLiteral("Update Firmware"), button_margin,
                                    MarginButton::MarginClicks::ignored);
    // This action is called directly, not through data.edit, so it is handed no data to change.
    on_click(button, std::move(open_firmware_file));
    auto* box = new SwitchBox(spinner, button);
    // While is_updating holds, the spinner shows and the button is hidden; otherwise the reverse.
    switch_on(data, box, is_updating);
    return box;
}

// The last error in red and, at the right, "Apply" or the update's progress.
QWidget* bottom_box(WindowData& data) {
    auto* error = data_label(data, [](const KorvelAppData& d) { return QString::fromStdString(error_text(d)); });
    // A style sheet on this label alone changes only its text colour and leaves the application
    // palette as it is for other widgets.
    error->setStyleSheet(QStringLiteral("color: rgba(255, 0, 0, 255);"));
    // The message takes all the width "Apply" leaves, and only one longer than that goes on
    // in further lines: the row grows rather than cutting the message off.
    error->setWordWrap(true);

    auto* progress = new FractionBar;
    progress->setAccessibleName(QStringLiteral("Update progress"));
    bind(data, progress, binding_of<update_progress_binding>());
    // Unlike "Update Firmware", Apply also takes clicks on its margin.
    auto* apply = new MarginButton(QStringLiteral("Apply"), button_margin, MarginButton::MarginClicks::count);
    disable_if(data, apply, apply_disabled_if);
    on_click(data, apply, on_apply_clicked);
    auto* progress_or_apply = new SwitchBox(progress, apply);
    // During an update the progress bar takes Apply's place, so Apply cannot be clicked then.
    switch_on(data, progress_or_apply, is_updating);

    auto* box = new QFrame;
    // The object-name selector keeps the border on this frame alone. A bare QFrame rule would also
    // reach the error QLabel, which is itself a QFrame.
    box->setObjectName(QStringLiteral("errorBox"));
    box->setStyleSheet(QStringLiteral("#errorBox { border: 1px solid rgba(128, 128, 128, 255); }"));
    auto* row = bare(new QHBoxLayout(box));
    // Stretch factor 1 gives the error all the width left after the fixed-size switch box.
    row->addWidget(error, 1);
    row->addWidget(progress_or_apply);
    // The box is fixed vertically, so the stretch above it, not the box, takes any spare height.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return box;
}

}  // namespace

// The caption has a fixed width and the row a fixed size, so the row is 150 pixels plus the
// value's natural width.
QWidget* labeled_row(const QString& caption, QWidget* value) {
    auto* label = fixed_label(caption);
    label->setFixedWidth(caption_width);
    return plain_row({label, value});
}

QWidget* ui_builder(WindowData& data, std::function<void()> open_firmware_file) {
    auto* root = new QWidget;
    auto* column = bare(new QVBoxLayout(root));
    // AlignHCenter keeps each row at its own fixed width and centres it, instead of letting the
    // column stretch it.
    const auto centred = [column](QWidget* row) { column->addWidget(row, 0, Qt::AlignHCenter); };

    centred(labeled_row(QStringLiteral("Device ID"), device_id_value(data)));
    centred(labeled_row(QStringLiteral("Device Count"), data_label(data, [](const KorvelAppData& d) {
                            return QString::number(d.device_count);
                        })));
    centred(labeled_row(QStringLiteral("Library version"),
                        data_label(data, [](const KorvelAppData& d) { return text_of(d.library_version); })));
    centred(labeled_row(QStringLiteral("Driver version"), data_label(data, [](const KorvelAppData& d) {
                            return text_of(d.current_state.driver_version);
                        })));
    centred(labeled_row(QStringLiteral("Firmware version"), data_label(data, [](const KorvelAppData& d) {
                            return text_of(d.current_state.firmware_version);
                        })));
    centred(labeled_row(QStringLiteral("Serial number"), data_label(data, [](const KorvelAppData& d) {
                            return text_of(d.current_state.serial_number);
                        })));
    centred(labeled_row(
        QStringLiteral("LED"),
        setting_value(data, QStringLiteral("LED"), false,
                      [](const KorvelAppData& d) { return text_of(kr::display_text(d.pending_state.id_led_state)); },
                      on_id_led_toggle)));
    centred(labeled_row(QStringLiteral("Trigger Polarity"),
                        setting_value(data, QStringLiteral("Trigger Polarity"), true,
                                      [](const KorvelAppData& d) {
                                          return text_of(kr::display_text(d.pending_state.trigger_polarity));
                                      },
                                      on_trigger_polarity_toggle)));
    centred(labeled_row(QStringLiteral("Trigger Status"),
                        setting_value(data, QStringLiteral("Trigger Status"), true,
                                      [](const KorvelAppData& d) {
                                          return text_of(kr::display_text(d.pending_state.trigger_status));
                                      },
                                      on_trigger_status_toggle)));
    // These three rows are added without alignment, so they span the column, and their filling
    // rows keep their contents at the left.
    column->addWidget(clock_source_row(data, QStringLiteral("Internal Clock"), KR_CLOCK_SOURCE_INTERNAL));
    column->addWidget(sample_rate_row(data));
    column->addWidget(clock_source_row(data, QStringLiteral("External Clock"), KR_CLOCK_SOURCE_EXTERNAL));
    centred(labeled_row(QStringLiteral("Update"), update_value(data, std::move(open_firmware_file))));
    // The stretch takes any spare height, pinning the bottom box to the window's foot.
    column->addStretch(1);
    column->addWidget(bottom_box(data));
    return root;
}
