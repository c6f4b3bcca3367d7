#include "ui/application.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <clocale>
#include <exception>

#include "render/display_file.h"
#include "window/connection_environment.h"
#include "text/cp1251.h"
#include "ui/controls.h"
#include "ui/qt_text.h"

namespace ejscope::ui {

application::application(application_options options)
    : options_(std::move(options)),
      dialogs_(options_.dialogs ? options_.dialogs : &qt_dialogs_) {
  // Qt takes the user's locale for the C library at start; every number
  // conversion of the program uses "." as its decimal separator.
  std::setlocale(LC_NUMERIC, "C");
  main_window_form = std::make_unique<main_window>();
  qt_dialogs_.set_parent(main_window_form.get());
  gateway = std::make_unique<gateway_owner>();
  attention_form = std::make_unique<attention_dialog>();
  wait_form = std::make_unique<wait_dialog>();
  core_ = std::make_unique<connection_core>(gateway->link, *main_window_form, *wait_form, *dialogs_, options_.times);
  request_form = std::make_unique<request_dialog>(*attention_form);
  about_form = std::make_unique<about_dialog>(main_window_form.get());
  audit_form = std::make_unique<audit_findings_dialog>(request_form.get());

  core_->logic.set_port_override(options_.port_override);
  if (!options_.base_folder.empty()) core_->logic.set_base_folder(options_.base_folder);
  journal_.emplace(core_->session);
  request_logic_ = std::make_unique<journal_window>(*request_form, *dialogs_, request_connection());
  archive_.emplace(*dialogs_);
  // A change that arrives while an action runs (an identifier typed during a
  // request) empties the model once that action is over, never under it.
  core_->logic.set_model_reset([this] {
    if (busy_)
      reset_pending_ = true;
    else
      request_logic_->empty_model();
  });
  wire_main_window();
  wire_request_window();
  core_->logic.start();
  request_logic_->start(core_->clk.local_now());
}

application::~application() = default;

void application::start() { main_window_form->show(); }

void application::run(const std::function<void()>& action) {
  if (busy_) return;
  busy_ = true;
  try {
    action();
  } catch (const std::exception& error) {
    dialogs_->show_error(error.what());
  }
  busy_ = false;
  if (reset_pending_) {
    reset_pending_ = false;
    request_logic_->empty_model();
  }
}

request_environment application::request_connection() {
  return connection_environment(core_->logic, gateway->link, *journal_, options_.times);
}

void application::follow_connection() {
  if (core_->logic.state() == connection_state::connected) {
    archive_->attach(*request_logic_, core_->logic.settings_path(), core_->logic.identifier(),
                     core_->logic.id_kind_index());
  } else {
    archive_->detach(*request_logic_);
  }
  show_archive_count();
}

void application::show_archive_count() {
  const std::optional<std::int64_t> count = archive_->count();
  main_window_form->set_archive_panel(count ? text::utf8_to_cp1251("В архиве: ") + std::to_string(*count) : std::string());
}

void application::save_display_lines() {
  const std::string path = dialogs_->choose_save_file({"*.txt", "*.txt", "txt"});
  if (!path.empty()) save_display(request_logic_->display(), path);
}

void application::audit_held_documents() {
  audit_form->show_report(request_logic_->audit_held_documents());
  audit_form->show();
  audit_form->raise();
}

void application::wire_request_window() {
  request_dialog& form = *request_form;
  journal_window& logic = *request_logic_;
  QObject::connect(&form, &request_dialog::activated, &form, [this, &logic] { run([&] { logic.activate(); }); },
                   Qt::QueuedConnection);
  QObject::connect(form.document_type_combo, &QComboBox::activated, &form,
                   [this, &logic] { run([&] { logic.choose_document_type(); }); });
  const std::pair<QPushButton*, std::function<void()>> handlers[] = {
      {form.fetch_by_numbers_button, [this, &logic] { logic.fetch_by_numbers(); show_archive_count(); }},
      {form.fetch_by_period_button, [this, &logic] { logic.fetch_by_period(); show_archive_count(); }},
      {form.look_up_numbers_button, [&logic] { logic.look_up_period_numbers(); }},
      {form.print_range_button, [&logic] { logic.print_range(); }},
      {form.save_button, [this] { save_display_lines(); }},
      {form.audit_button, [this] { audit_held_documents(); }},
  };
  for (const auto& [button, handler] : handlers)
    QObject::connect(button, &QPushButton::clicked, &form, [this, handler] { run(handler); });
  QObject::connect(audit_form.get(), &audit_findings_dialog::document_chosen, &form, [&form, &logic](int di) {
    if (const std::optional<std::size_t> line = logic.display_line_of(di)) form.scroll_to_line(*line);
  });
}

void application::wire_main_window() {
  main_window& form = *main_window_form;
  connection_window& logic = core_->logic;
  // Activation work runs after the activation event itself has been handled.
  QObject::connect(&form, &main_window::activated, &form, [this, &logic] { run([&] { logic.activate(); }); },
                   Qt::QueuedConnection);
  QObject::connect(&form, &main_window::closing, &form, [this, &logic](bool& allow) {
    allow = !busy_;
    if (allow) run([&] { logic.close(); });
  });
  QObject::connect(form.connect_button, &QPushButton::clicked, &form,
                   [this, &logic] {
                     run([&] { logic.toggle_connection(); });
                     run([this] { follow_connection(); });
                   });
  QObject::connect(form.protocol_group, &radio_group::item_clicked, &form,
                   [this, &logic](int index) {
                     // The group's items are the protocols in their order.
                     run([&] { logic.choose_protocol(index == 1 ? protocol::kelvora : protocol::datecs); });
                   });
  QObject::connect(form.identifier_kind_group, &radio_group::item_clicked, &form,
                   [this, &logic](int index) { run([&] { logic.choose_identifier_kind(index); }); });
  // Edits are forwarded even while an action runs: the logic set most of
  // them itself, and an identifier typed meanwhile must still empty the model.
  QObject::connect(form.address_edit, &QLineEdit::textChanged, &form,
                   [&logic](const QString& text) { logic.edit_address(to_cp1251(text)); });
  QObject::connect(form.identifier_edit, &QLineEdit::textChanged, &form,
                   [&logic](const QString& text) { logic.edit_identifier(to_cp1251(text)); });
  // Both windows are application-modal but shown without a nested event
  // loop, so that hiding the request window during a request (and tests
  // driving it) cannot end a modal loop early.
  QObject::connect(form.journal_output_action, &QAction::triggered, &form, [this] {
    if (!busy_) request_form->show();
  });
  QObject::connect(form.about_action, &QAction::triggered, &form, [this] {
    if (!busy_) about_form->show();
  });
}

}  // namespace ejscope::ui
