/*
 * Builds the Qt request window that the toolkit-free journal logic drives through journal_view.
 * The constructor creates every control, lays the numbers group and the period group out beside
 * the display list, and binds that list to a display_model. The logic reads field texts as
 * windows-1251 through the getters and pushes texts and display lines back through the setters.
 * While a request runs it uses the shared attention dialog as its progress window. Window
 * activation and an accepted close are passed on as the activated and closed signals.
 */
#include "ui/request_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/attention_form.h"
#include "ui/controls.h"
#include "ui/display_model.h"
#include "ui/qt_text.h"

namespace ejscope::ui {

namespace {

// Sets the mask and tooltip and caps the width at the advance of "00.00.000" plus 16 pixels, which
// leaves a little spare room for an eight-place date or a five-place time. It returns the same
// edit so the call can be nested inside named() in the constructor's initializer list.
QLineEdit* masked(QLineEdit* edit, const QString& mask, const QString& hint) {
  edit->setInputMask(mask);
  edit->setToolTip(hint);
  edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.000")) + 16);
  return edit;
}

// The text of a masked field as the user sees it, blanks as " ". Qt moves a
// digit typed into an hour field's optional first place to the front
// ("9 :05"); the hour is written right-aligned (" 9:05"), as typed.
std::string masked_text(const QLineEdit* edit, bool time_field) {
  // displayText() keeps every mask position, typed or not, so the result has a fixed width. After
  // the '_' blanks become spaces, an untouched date field yields "  .  .  ".
  QString text = edit->displayText();
  text.replace(QLatin1Char('_'), QLatin1Char(' '));
  // Worked case: with mask "90:00", typing 9 and then 05 displays "9_:05", which becomes "9 :05"
  // after the replace and " 9:05" after the swap. "09:05" and an all-blank "  :  " fail the test
  // and pass unchanged.
  if (time_field && text.size() >= 2 && text[0].isDigit() && text[1] == QLatin1Char(' ')) {
    text[1] = text[0];
    text[0] = QLatin1Char(' ');
  }
  return to_cp1251(text);
}

}  // namespace

// The display must be fixed pitch because the constructor sizes each cell from the advance of a
// single '0'. The first family found installed wins. It is marked fixed pitch with a typewriter
// hint so that font matching still prefers a monospace face.
QFont display_font() {
  const QStringList families = QFontDatabase::families();
  for (const char* family : {"Courier New", "DejaVu Sans Mono"}) {
    const QString name = QString::fromLatin1(family);
    if (families.contains(name)) {
      QFont font(name);
      font.setStyleHint(QFont::TypeWriter);
      font.setFixedPitch(true);
      return font;
    }
  }
  return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

// Every child is created without a parent in the initializer list and passed through named() with
// an object name. Adding it to a layout below makes the group box or the dialog its parent. The
// password field and both number fields start with preset texts, and the display_model is parented
// to this dialog.
request_dialog::request_dialog(attention_dialog& attention, QWidget* parent)
    : QDialog(parent),
      by_numbers_group(named(new QGroupBox(QStringLiteral("по номерам")), "byNumbersGroup")),
      document_type_label(named(new QLabel(QStringLiteral("Тип документа")), "documentTypeLabel")),
      document_type_combo(named(new QComboBox, "documentTypeCombo")),
      password_label(named(new QLabel(QStringLiteral("Пароль")), "passwordLabel")),
      password_edit(named(new QLineEdit(QStringLiteral("418257")), "passwordEdit")),
      first_number_label(named(new QLabel(QStringLiteral("Начальный номер")), "firstNumberLabel")),
      first_number_edit(named(new QLineEdit(QStringLiteral("1")), "firstNumberEdit")),
      last_number_label(named(new QLabel(QStringLiteral("Конечный номер")), "lastNumberLabel")),
      last_number_edit(named(new QLineEdit(QStringLiteral("1")), "lastNumberEdit")),
      fetch_by_numbers_button(named(new QPushButton(QStringLiteral("Получить")), "fetchByNumbersButton")),
      print_range_button(named(new QPushButton(QStringLiteral("Печать на РРО")), "printRangeButton")),
      by_period_group(named(new QGroupBox(QStringLiteral("по датам")), "byPeriodGroup")),
      start_date_label(named(new QLabel(QStringLiteral("Начальная дата")), "startDateLabel")),
      start_date_edit(named(masked(new QLineEdit, QStringLiteral("00.00.00;_"), QStringLiteral("дд.мм.гг")),
                  "startDateEdit")),
      end_date_label(named(new QLabel(QStringLiteral("Конечная дата")), "endDateLabel")),
      end_date_edit(named(masked(new QLineEdit, QStringLiteral("00.00.00;_"), QStringLiteral("дд.мм.гг")),
                  "endDateEdit")),
      time_label(named(new QLabel(QStringLiteral("Время")), "timeLabel")),
      start_time_edit(named(masked(new QLineEdit, QStringLiteral("90:00;_"), QStringLiteral("чч:мм")),
                  "startTimeEdit")),
      end_time_edit(named(masked(new QLineEdit, QStringLiteral("90:00;_"), QStringLiteral("чч:мм")),
                  "endTimeEdit")),
      fetch_by_period_button(named(new QPushButton(QStringLiteral("Получить")), "fetchByPeriodButton")),
      look_up_numbers_button(named(new QPushButton(QStringLiteral("Вернуть номера")), "lookUpNumbersButton")),
      display_list(named(new QListView, "displayList")),
      save_button(named(new QPushButton(QStringLiteral("Сохранить")), "saveButton")),
      audit_button(named(new QPushButton(QStringLiteral("Проверить")), "auditButton")),
      close_button(named(new QPushButton(QStringLiteral("Закрыть")), "closeButton")),
      attention_(attention),
      display_(new display_model(this)) {
  setObjectName(QStringLiteral("requestWindow"));
  setWindowTitle(QStringLiteral("Форма запроса и отображения данных"));
  // While this window is shown, ApplicationModal blocks input to every other window of the
  // application.
  setWindowModality(Qt::ApplicationModal);

  // The item order is the index that document_type() hands to the logic: 0 Z-report, 1 receipt, 2
  // receipt plus Z-report, 3 deposits/withdrawals. The logic treats index 0 specially when
  // choosing number ranges and when printing.
  document_type_combo->addItems({QStringLiteral("Z-отчет"), QStringLiteral("Чек"),
                       QStringLiteral("Чек+Z-отчет"), QStringLiteral("Внес./Изъят.")});
  document_type_combo->setCurrentIndex(2);
  // Only the start time is preset here; the logic fills the other period fields through
  // set_period_texts.
  start_time_edit->setText(QStringLiteral("00:00"));

  // A layout built on the group box becomes that box's layout, and each widget added to it is
  // reparented to the box.
  auto* numbers = new QGridLayout(by_numbers_group);
  numbers->addWidget(document_type_label, 0, 0);
  numbers->addWidget(document_type_combo, 0, 1);
  numbers->addWidget(password_label, 1, 0);
  numbers->addWidget(password_edit, 1, 1);
  numbers->addWidget(first_number_label, 2, 0);
  numbers->addWidget(first_number_edit, 2, 1);
  numbers->addWidget(last_number_label, 3, 0);
  numbers->addWidget(last_number_edit, 3, 1);
  numbers->addWidget(fetch_by_numbers_button, 4, 0);
  numbers->addWidget(print_range_button, 4, 1);

  auto* dates = new QGridLayout(by_period_group);
  dates->addWidget(start_date_label, 0, 0);
  dates->addWidget(start_date_edit, 0, 1);
  dates->addWidget(time_label, 0, 2);
  dates->addWidget(start_time_edit, 0, 3);
  dates->addWidget(end_date_label, 1, 0);
  dates->addWidget(end_date_edit, 1, 1);
  dates->addWidget(end_time_edit, 1, 3);
  dates->addWidget(fetch_by_period_button, 2, 0);
  // The look-up button takes row 2 from column 1 and spans three columns, reaching under the time
  // fields.
  dates->addWidget(look_up_numbers_button, 2, 1, 1, 3);
  // The empty row 3 takes all spare height, so the fields stay packed at the top of the group.
  dates->setRowStretch(3, 1);

  // Uniform item sizes and batched layout keep a long list of lines cheap to lay out. With no
  // eliding and no wrapping, fixed-width columns stay aligned and wide lines scroll sideways
  // instead.
  display_list->setModel(display_);
  display_list->setFont(display_font());
  display_list->setUniformItemSizes(true);
  display_list->setTextElideMode(Qt::ElideNone);
  display_list->setWordWrap(false);
  display_list->setLayoutMode(QListView::Batched);
  display_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  display_list->setSelectionMode(QAbstractItemView::SingleSelection);
  display_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Room for the 40-column lines and a little more; longer lines scroll.
  const QFontMetrics metrics(display_list->font());
  // This runs after setFont so the cell the model receives matches the font the list actually
  // draws with. The width is one '0' advance and the height is one font line.
  display_->set_cell(metrics.horizontalAdvance(QLatin1Char('0')), metrics.height());
  // The minimum width is 44 zero advances plus 24 pixels.
  display_list->setMinimumWidth(metrics.horizontalAdvance(QString(44, QLatin1Char('0'))) + 24);
  display_list->setMinimumHeight(420);

  // The left column holds both groups, then stretch, then the save/audit/close row. The display
  // list gets stretch factor 1, so it takes all spare width.
  auto* left = new QVBoxLayout;
  left->addWidget(by_numbers_group);
  left->addWidget(by_period_group);
  left->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save_button);
  buttons->addWidget(audit_button);
  buttons->addWidget(close_button);
  left->addLayout(buttons);

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addWidget(display_list, 1);

  // Close goes through QWidget::close, so closeEvent below runs and can emit closed.
  connect(close_button, &QPushButton::clicked, this, &QWidget::close);
}

void request_dialog::scroll_to_line(std::size_t line) {
  // The line number is cast to int for the model. If the model returns an invalid index for that
  // row, the method returns without touching the selection.
  const QModelIndex index = display_list->model()->index(static_cast<int>(line), 0);
  if (!index.isValid()) return;
  display_list->setCurrentIndex(index);
  display_list->scrollTo(index, QAbstractItemView::PositionAtTop);
}

// This is the raw combo index (0..3). It relies on the item order set in the constructor.
int request_dialog::document_type() const { return document_type_combo->currentIndex(); }
// The number fields are returned as typed; the logic parses them and rejects any text that is not
// an integer.
std::string request_dialog::password_text() const { return to_cp1251(password_edit->text()); }
std::string request_dialog::first_text() const { return to_cp1251(first_number_edit->text()); }
std::string request_dialog::last_text() const { return to_cp1251(last_number_edit->text()); }

// The logic uses this after looking up a period's numbers or switching the document type, and the
// texts are converted back to UTF-16 for the fields.
void request_dialog::set_number_texts(const std::string& first, const std::string& last) {
  first_number_edit->setText(from_cp1251(first));
  last_number_edit->setText(from_cp1251(last));
}

// Only the two time fields pass true, so only they get the hour realignment done in masked_text.
std::string request_dialog::start_date_text() const { return masked_text(start_date_edit, false); }
std::string request_dialog::end_date_text() const { return masked_text(end_date_edit, false); }
std::string request_dialog::start_time_text() const { return masked_text(start_time_edit, true); }
std::string request_dialog::end_time_text() const { return masked_text(end_time_edit, true); }

// These texts go through each field's input mask, so characters that do not fit the mask are not
// kept.
void request_dialog::set_period_texts(const std::string& start_date, const std::string& end_date,
                               const std::string& start_time, const std::string& end_time) {
  start_date_edit->setText(from_cp1251(start_date));
  end_date_edit->setText(from_cp1251(end_date));
  start_time_edit->setText(from_cp1251(start_time));
  end_time_edit->setText(from_cp1251(end_time));
}

// This toggles only the two buttons of the numbers group; the period buttons stay as they are.
void request_dialog::set_request_buttons_enabled(bool enabled) {
  fetch_by_numbers_button->setEnabled(enabled);
  print_range_button->setEnabled(enabled);
}

// The model gets the whole line list each time, and the list view shows whatever the model holds.
void request_dialog::display_changed(const display_lines& lines) { display_->show_lines(lines); }

void request_dialog::hide_window() { hide(); }

// Raising and activating bring the window back in front after a request, which hid it in favour of
// the attention dialog.
void request_dialog::show_window() {
  show();
  raise();
  activateWindow();
}

// Activating the attention dialog right after present() matters: attention_active() checks that it
// is both visible and the active window.
void request_dialog::show_attention(const std::string& caption, const std::string& phase) {
  attention_.setWindowTitle(from_cp1251(caption));
  attention_.phase_label->setText(from_cp1251(phase));
  attention_.present();
  attention_.activateWindow();
}

// repaint() paints at once, because a request runs on the UI thread and may not return to the
// event loop between progress steps.
void request_dialog::set_progress(const std::string& text) {
  attention_.progress_label->setText(from_cp1251(text));
  attention_.progress_label->repaint();
}

// If the user has switched to another window, this returns false and the logic stops writing
// progress text until the dialog is active again.
bool request_dialog::attention_active() const { return attention_.isVisible() && attention_.isActiveWindow(); }

void request_dialog::hide_attention() { attention_.hide(); }

// Called inside long request loops: it paints the window first, then runs all pending events,
// including user input, before the loop continues.
void request_dialog::process_events() {
  repaint();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The logic has already added the line naming them to the display.
void request_dialog::incomplete_documents(const std::vector<int>&) {}

// The base class handles the event first and its result is returned unchanged. activated is
// emitted for every WindowActivate, whether or not the base handled it.
bool request_dialog::event(QEvent* event) {
  const bool handled = QDialog::event(event);
  if (event->type() == QEvent::WindowActivate) emit activated();
  return handled;
}

// closed is emitted only if the event is still accepted after the base handler, so a close that
// was refused emits nothing.
void request_dialog::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  if (event->isAccepted()) emit closed();
}

}  // namespace ejscope::ui
