// The request window as a user works with it: requests by numbers and by
// dates through each protocol and retrieval mode, the validation messages,
// saving, printing, and the model emptied by the main window's choices.
#include <QComboBox>
#include <QGroupBox>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

#include "gui_fixture.h"
#include "ui/display_model.h"
#include "tape/tape_walker.h"
#include "tape/documents.h"
#include "render/render_pass.h"
#include "render/tape_rendering.h"
#include "sim/journal.h"

namespace ejscope::testing {
namespace {

// Indices of the request window's document-type combo; index 3, the last item, has no constant
// because no test here requests it.
constexpr int z_report = 0, receipt = 1, check_and_z = 2;

// The offline rendering of exactly the documents a request fetches: their
// texts in an envelope, walked, sorted and rendered with the same inputs.
std::vector<std::string> offline_render(const sim::journal& tape, int kind, int first, int last,
                                        int type, const register_header& header, bool show_quantity_form) {
  // Each document text is put on its own line between the XML declaration and the RQ root, then
  // walked and rendered with the same type, header and quantity flag the window used.
  std::string xml = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<RQ V=\"1\">\n";
  for (const sim::journal_document* d : tape.range(kind, first, last)) xml += d->text + "\n";
  xml += "</RQ>\n";
  render_settings settings;
  settings.document_type = type;
  settings.header = header;
  settings.show_quantity_form = show_quantity_form;
  display_lines display;
  // The first and last numbers go to the renderer as decimal strings.
  render_tape(xml, settings, std::to_string(first), std::to_string(last), display);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < display.size(); ++i) lines.emplace_back(display.line(i));
  return lines;
}

class RequestWindow : public gui_test {
 protected:
  // The header comes from the connected register's identification, so the offline rendering
  // carries the same header as the window's.
  register_header header() { return header_of(app->main_logic().identification()); }
  void request_numbers(int type, const std::string& first, const std::string& last) {
    // The type is set before the numbers because choosing a type can refill the number fields, as
    // the opening test shows for the Z-report item.
    request().document_type_combo->setCurrentIndex(type);
    request().first_number_edit->setText(QString::fromStdString(first));
    request().last_number_edit->setText(QString::fromStdString(last));
    // The fetch button is looked up by name inside the by-numbers group.
    click(find_control<QPushButton>(request().by_numbers_group, "fetchByNumbersButton"));
  }
  void set_period(const char* start_date, const char* start_time, const char* end_date,
                  const char* end_time) {
    request().start_date_edit->setText(QString::fromLatin1(start_date));
    request().start_time_edit->setText(QString::fromLatin1(start_time));
    request().end_date_edit->setText(QString::fromLatin1(end_date));
    request().end_time_edit->setText(QString::fromLatin1(end_time));
  }
  // Counts the requests the simulator has received; the validation test compares it before and
  // after to show that nothing was sent.
  std::size_t frames_sent(sim_harness& sim) { return sim.sim().requests().size(); }
};

TEST_F(RequestWindow, OpensWithItsControlsAndInitialValues) {
  sim_harness sim;
  write_settings(sim.identity().fiscal_number);
  start();
  open_request_window(sim, 0);
  ui::request_dialog& w = request();
  EXPECT_EQ(utf8(w.windowTitle()), "Форма запроса и отображения данных");
  EXPECT_EQ(utf8(w.by_numbers_group->title()), "по номерам");
  EXPECT_EQ(utf8(w.by_period_group->title()), "по датам");
  ASSERT_EQ(w.document_type_combo->count(), 4);
  const char* items[] = {"Z-отчет", "Чек", "Чек+Z-отчет", "Внес./Изъят."};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(utf8(w.document_type_combo->itemText(i)), items[i]);
  // The window opens on index 2, which is check_and_z.
  EXPECT_EQ(w.document_type_combo->currentIndex(), 2);
  EXPECT_EQ(utf8(w.password_edit->text()), "418257");
  EXPECT_EQ(utf8(w.first_number_edit->text()), "1");
  EXPECT_EQ(utf8(w.last_number_edit->text()), "1");
  EXPECT_EQ(utf8(w.start_time_edit->text()), "00:00");
  EXPECT_EQ(utf8(w.start_date_edit->inputMask()), "00.00.00;_");
  // The leading 9 lets the first hour digit be left blank, which the time-field test below relies
  // on.
  EXPECT_EQ(utf8(w.end_time_edit->inputMask()), "90:00;_");
  // The end date is today, the start date day 01 of the month before; the end time is now.
  const std::tm now = system_clock{}.local_now();
  char today[16];
  std::strftime(today, sizeof today, "%d.%m.%y", &now);
  EXPECT_EQ(utf8(w.end_date_edit->text()), today);
  EXPECT_TRUE(w.start_date_edit->text().startsWith(QStringLiteral("01."))) << utf8(w.start_date_edit->text());
  // A length of 5 is the HH:MM shape; the actual time is not checked because it changes between
  // runs.
  EXPECT_EQ(w.end_time_edit->text().size(), 5);
  const std::pair<QPushButton*, const char*> buttons[] = {
      {w.fetch_by_numbers_button, "Получить"}, {w.print_range_button, "Печать на РРО"}, {w.fetch_by_period_button, "Получить"},
      {w.look_up_numbers_button, "Вернуть номера"}, {w.save_button, "Сохранить"}, {w.close_button, "Закрыть"}};
  for (const auto& [button, caption] : buttons) EXPECT_EQ(utf8(button->text()), caption);
  EXPECT_TRUE(w.display_list->font().fixedPitch());
  EXPECT_EQ(utf8(QFontInfo(w.display_list->font()).family()), "DejaVu Sans Mono");  // no Courier New here

  // Choosing "Z-отчет" on a fresh window fills the number fields from the
  // empty model's Z-report range.
  w.document_type_combo->setFocus();
  // The Home key makes the combo select item 0 as a user would, which runs the same handler as a
  // real choice.
  QTest::keyClick(w.document_type_combo, Qt::Key_Home);
  EXPECT_EQ(w.document_type_combo->currentIndex(), 0);
  EXPECT_EQ(utf8(w.first_number_edit->text()), "0");
  EXPECT_EQ(utf8(w.last_number_edit->text()), "0");

  click(w.close_button);
  EXPECT_FALSE(w.isVisible());
}

struct numbers_case {
  const char* name;
  int protocol;
  // The flag decides whether the firmware date below is changed; the ASSERT after opening the
  // window checks that packet mode follows it.
  bool new_firmware;  // packet mode
  int type;
  int first, last;
};

class RequestByNumbers : public RequestWindow, public ::testing::WithParamInterface<numbers_case> {};

TEST_P(RequestByNumbers, ShowsTheRenderedDocumentsOfTheRange) {
  const numbers_case& c = GetParam();
  sim::config cfg = sim_test_config();
  // The fixed, earlier firmware date turns packet mode off.
  if (!c.new_firmware) cfg.register_identity.set_firmware_date(2015, 11, 12);
  sim_harness sim(cfg);
  write_settings(sim.identity().fiscal_number);
  start();
  open_request_window(sim, c.protocol);
  ASSERT_EQ(app->main_logic().packet_mode(), c.new_firmware);

  // What the attention window's labels showed whenever they were painted.
  struct label_spy : QObject {
    // Records each distinct text the label shows when it paints, skipping a repeat of the last
    // one; returning false lets every event go on to the label.
    QLabel* label = nullptr;
    std::vector<QString> seen;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint && (seen.empty() || seen.back() != label->text()))
        seen.push_back(label->text());
      return false;
    }
  } phase, progress;
  phase.label = app->attention_form->phase_label;
  progress.label = app->attention_form->progress_label;
  app->attention_form->phase_label->installEventFilter(&phase);
  app->attention_form->progress_label->installEventFilter(&progress);
  // An alias for the phase spy's record, read after the request.
  const std::vector<QString>& phases = phase.seen;

  request_numbers(c.type, std::to_string(c.first), std::to_string(c.last));
  // The filters are removed once the request is done, so later paints are not recorded and the
  // labels keep no filters pointing at these local objects.
  app->attention_form->phase_label->removeEventFilter(&phase);
  app->attention_form->progress_label->removeEventFilter(&progress);

  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
  // A Z-report request reads the tape's Z-report numbering; receipts and the combined type read
  // document numbering.
  const int kind = c.type == z_report ? sim::kind_z_report : sim::kind_document;
  const std::vector<std::string> expected =
      offline_render(sim.tape(), kind, c.first, c.last, c.type, header(), true);
  // More than ten lines ensures the comparison covers real rendered documents and not just an
  // empty display.
  ASSERT_GT(expected.size(), 10u);
  EXPECT_EQ(shown_lines(), expected);
  EXPECT_TRUE(request().isVisible());
  EXPECT_FALSE(app->attention_form->isVisible());
  EXPECT_EQ(utf8(app->attention_form->windowTitle()), "ВНИМАНИЕ!!!!");
  ASSERT_GE(phases.size(), 2u);
  EXPECT_EQ(utf8(phases.front()), "ИДЁТ ЗАГРУЗКА ДАННЫХ....");
  EXPECT_EQ(utf8(phases.back()), "ИДЁТ ОБРАБОТКА ДАННЫХ....");
  EXPECT_TRUE(app->attention_form->progress_label->text().isEmpty());
  // The progress of the first document: 0.00%, five blanks and its number.
  const QString first_progress = QStringLiteral("0.00%     ") + QString::number(c.first);
  EXPECT_NE(std::find(progress.seen.begin(), progress.seen.end(), first_progress), progress.seen.end())
      << "progress texts seen: " << progress.seen.size();
  // rfind with position 200 finds the envelope's opening tag only if it starts within the first
  // 200 bytes of temp.xml.
  EXPECT_EQ(file_bytes(folder.path() / "temp.xml").rfind("<RQ V=\"1\">", 200) != std::string::npos, true);
  // The documents went into the archive, whose count the main window shows.
  EXPECT_EQ(utf8(main().archive_panel->text()), "В архиве: " + std::to_string(c.last - c.first + 1));
}

// Each protocol is run in both packet and fragment mode and with each document type.
INSTANTIATE_TEST_SUITE_P(
    EachProtocolAndMode, RequestByNumbers,
    ::testing::Values(numbers_case{"DatecsPacketReceipts", 0, true, receipt, 2, 5},
                      numbers_case{"DatecsFragmentBoth", 0, false, check_and_z, 8, 12},
                      numbers_case{"KelvoraPacketBoth", 1, true, check_and_z, 9, 11},
                      numbers_case{"KelvoraFragmentReceipts", 1, false, receipt, 3, 4},
                      numbers_case{"DatecsPacketZReport", 0, true, z_report, 1, 1},
                      numbers_case{"KelvoraFragmentZReport", 1, false, z_report, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A period always names receipt numbers, so the cases carry no Z-report type.
class RequestByDates : public RequestByNumbers {};

// The first and last values of these cases are unused, since the numbers come from the period
// lookup.
TEST_P(RequestByDates, ShowsTheDocumentsOfThePeriodAfterLookingUpItsNumbers) {
  const numbers_case& c = GetParam();
  sim::config cfg = sim_test_config();
  if (!c.new_firmware) cfg.register_identity.set_firmware_date(2015, 11, 12);
  sim_harness sim(cfg);
  write_settings(sim.identity().fiscal_number);
  start();
  open_request_window(sim, c.protocol);
  // The synthetic tape's documents are ten minutes apart from 01.03.2016 08:00.
  set_period("01.03.16", "08:00", "01.03.16", "09:00");
  // The lookup only fills the number fields from the period; the documents are fetched by the
  // later click.
  click(request().look_up_numbers_button);
  // The tape's own answer for the same period, with dates as year, month, day, hour and minute
  // digits, gives the numbers the fields must show.
  const auto period = sim.tape().period("201603010800", "201603010900");
  ASSERT_TRUE(period.has_value());
  EXPECT_EQ(utf8(request().first_number_edit->text()), std::to_string(period->first));
  EXPECT_EQ(utf8(request().last_number_edit->text()), std::to_string(period->second));

  request().document_type_combo->setCurrentIndex(c.type);
  click(request().fetch_by_period_button);
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
  // A period fetch reads document numbering whatever type is chosen, so the kind here is fixed.
  EXPECT_EQ(shown_lines(), offline_render(sim.tape(), sim::kind_document, period->first, period->second,
                                          c.type, header(), true));
}

INSTANTIATE_TEST_SUITE_P(
    EachProtocolAndMode, RequestByDates,
    ::testing::Values(numbers_case{"DatecsPacketReceipts", 0, true, receipt, 0, 0},
                      numbers_case{"DatecsFragmentBoth", 0, false, check_and_z, 0, 0},
                      numbers_case{"KelvoraPacketBoth", 1, true, check_and_z, 0, 0},
                      numbers_case{"KelvoraFragmentReceipts", 1, false, receipt, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct validation_case {
  const char* first;
  const char* last;
  const char* message;
};

TEST_F(RequestWindow, NumbersThatFailValidationShowTheirMessageAndSendNothing) {
  sim_harness sim;
  write_settings(sim.identity().fiscal_number);
  start();
  open_request_window(sim, 0);
  const validation_case cases[] = {
      {"0", "5", "Началный номер должен быть >0!"},
      {"7", "3", "Конечный номер должен быть не меньше начального!"},
  };
  for (const validation_case& c : cases) {
    // Messages are cleared and the sent count recorded for each case, so each case's single
    // message and zero new requests are checked on their own.
    dialogs.messages.clear();
    const std::size_t sent = frames_sent(sim);
    request_numbers(receipt, c.first, c.last);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{c.message}) << c.first << ".." << c.last;
    EXPECT_EQ(frames_sent(sim), sent);
    EXPECT_TRUE(shown_lines().empty());
    EXPECT_TRUE(request().isVisible());
  }
  dialogs.messages.clear();
  // The end date here lies one day before the start date; only the date message is expected.
  set_period("15.03.16", "00:00", "14.03.16", "23:59");
  click(request().fetch_by_period_button);
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Конечная дата должна быть не меньше начальной!"});
}

TEST_F(RequestWindow, TextsThatAreNoNumbersEndInTheTwoFailureLines) {
  sim_harness sim;
  write_settings(sim.identity().fiscal_number);
  start();
  open_request_window(sim, 0);
  const std::vector<std::string> failure = {
      text::utf8_to_cp1251("Непредвиденный сбой в структуре получаемой информации!"),
      text::utf8_to_cp1251("Попробуйте выбрать другой диапазон номеров или дат!")};
  // A first number that is not a number passes no validation message and ends in the two failure
  // lines, held as CP1251 bytes like every displayed line.
  request_numbers(receipt, "abc", "5");
  EXPECT_EQ(shown_lines(), failure);
  set_period("01.03.16", "08:00", "01.03.16", "09:00");
  request().end_date_edit->setText(QStringLiteral("01.0"));  // an incomplete date
  click(request().fetch_by_period_button);
  std::vector<std::string> twice = failure;
  // A second failure appends the two lines again instead of replacing the display, so four lines
  // are expected.
  twice.insert(twice.end(), failure.begin(), failure.end());
  EXPECT_EQ(shown_lines(), twice);
  EXPECT_TRUE(request().isVisible());
}

TEST_F(RequestWindow, SaveWritesTheShownLinesByteForByte) {
  sim_harness sim;
  write_settings(sim.identity().fiscal_number);
  start();
  open_request_window(sim, 1);
  request_numbers(check_and_z, "8", "11");
  const std::vector<std::string> lines = shown_lines();
  ASSERT_FALSE(lines.empty());
  std::string expected;
  // Every line, the last included, ends in CRLF in the saved file.
  for (const std::string& line : lines) expected += line + "\r\n";

  // The save answer is the path the fixture's save dialog returns; the request it records shows
  // the filter, the file name and the suffix the window asked for.
  dialogs.save_answer = (folder.path() / "documents.txt").string();
  click(request().save_button);
  ASSERT_EQ(dialogs.save_requests.size(), 1u);
  EXPECT_EQ(dialogs.save_requests[0].filter, "*.txt");
  EXPECT_EQ(dialogs.save_requests[0].file_name, "*.txt");
  EXPECT_EQ(dialogs.save_requests[0].default_suffix, "txt");
  EXPECT_EQ(file_bytes(folder.path() / "documents.txt"), expected);

  const auto files = [&] {
    // Counts the entries in the test folder, to show that a cancelled save creates no file.
    return std::distance(std::filesystem::directory_iterator(folder.path()), {});
  };
  const auto before = files();
  // An empty answer stands for a cancelled dialog.
  dialogs.save_answer.clear();  // cancelled: nothing written
  click(request().save_button);
  EXPECT_EQ(files(), before);
  // A file in a folder that does not exist cannot be created, which must give one message starting
  // with the error text while the display keeps its lines.
  dialogs.save_answer = (folder.path() / "missing" / "x.txt").string();
  click(request().save_button);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text.rfind("Cannot create file", 0), 0u) << dialogs.messages[0].text;
  EXPECT_EQ(shown_lines(), lines);
}

TEST_F(RequestWindow, PrintAsksFirstAndSendsOnlyOnYes) {
  sim_harness sim;
  write_settings(sim.identity().fiscal_number);
  start();
  open_request_window(sim, 0);
  request().document_type_combo->setCurrentIndex(receipt);
  request().first_number_edit->setText(QStringLiteral("5"));
  request().last_number_edit->setText(QStringLiteral("9"));
  for (const bool yes : {false, true}) {
    dialogs.messages.clear();
    // The queued answer replies to the confirmation question; the simulator prints only after a
    // yes, so after the no round its printed list is still empty.
    dialogs.answers = {yes};
    click(request().print_range_button);
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.messages[0].question);
    EXPECT_EQ(dialogs.messages[0].text, "Печать требует затрат бумажной ленты");
    EXPECT_EQ(dialogs.messages[0].caption, "Продолжить?");
    EXPECT_EQ(sim.sim().printed().size(), yes ? 1u : 0u) << (yes ? "Yes" : "No");
  }
  const auto printed = sim.sim().printed();
  ASSERT_EQ(printed.size(), 1u);
  // The range sent to the register is exactly the 5..9 typed into the fields.
  EXPECT_EQ(printed[0].first, 5);
  EXPECT_EQ(printed[0].last, 9);
  // Printing fetches nothing, so the display stays empty.
  EXPECT_TRUE(shown_lines().empty());
}

TEST_F(RequestWindow, EditingTheIdentifierOrSwitchingProtocolEmptiesModelAndCaches) {
  sim_harness sim;
  write_settings(sim.identity().fiscal_number);
  start();
  open_request_window(sim, 0);
  const std::function<void()> changes[] = {
      [&] { identifier_edit()->setText(QStringLiteral("3000999999")); },
      [&] { click(find_control<QAbstractButton>(main().protocol_group, "Item1")); },
  };
  for (const auto& change : changes) {
    // Each round fetches 2..4 first so that there is a model and a cache for the change to empty.
    request_numbers(check_and_z, "2", "4");
    ASSERT_GT(app->request_logic().model().doc_index, 0);
    // Either cache may hold the fetched documents, depending on the retrieval path, so at least
    // one of them must be filled.
    ASSERT_TRUE(app->request_logic().fetched_ranges().count() > 0 ||
                app->request_logic().fetched_docs().has_entries());
    change();
    EXPECT_EQ(app->request_logic().model().doc_index, 0);
    EXPECT_EQ(app->request_logic().fetched_ranges().count(), 0);
    EXPECT_FALSE(app->request_logic().fetched_docs().has_entries());
    EXPECT_FALSE(app->request_logic().z_doc_map().has_entries());
    // Back to the simulator's register and protocol for the next round.
    identifier_edit()->setText(QString::fromStdString(sim.identity().fiscal_number));
    click(find_control<QAbstractButton>(main().protocol_group, "Item0"));
  }
}

TEST_F(RequestWindow, AnIdentifierTypedDuringARequestEmptiesTheModelAfterIt) {
  sim::config cfg = sim_test_config();
  cfg.register_identity.set_firmware_date(2015, 11, 12);  // fragment mode lets events run
  sim_harness sim(cfg);
  write_settings(sim.identity().fiscal_number);
  start();
  open_request_window(sim, 0);
  bool typed_while_busy = false;
  // A zero-delay timer runs at the first event processing inside the request, so the identifier is
  // typed while the app is busy.
  QTimer::singleShot(0, &main(), [&] {
    typed_while_busy = app->busy();
    identifier_edit()->setText(QStringLiteral("3000999999"));
  });
  request_numbers(receipt, "2", "6");
  EXPECT_TRUE(typed_while_busy);
  // The request still finishes and shows its documents; only after it are the model and the
  // fetched cache emptied.
  EXPECT_EQ(shown_lines(), offline_render(sim.tape(), sim::kind_document, 2, 6, receipt, header(), true));
  EXPECT_EQ(app->request_logic().model().doc_index, 0);
  EXPECT_FALSE(app->request_logic().fetched_docs().has_entries());
}

TEST_F(RequestWindow, TimeFieldsHandTheLogicTheHourAsTyped) {
  write_settings("");
  start();
  struct typed_case {
    const char* keys;
    const char* given;
  } cases[] = {{"0905", "09:05"}, {"9:05", " 9:05"}, {"1230", "12:30"}, {"", "  :  "}};
  for (const typed_case& c : cases) {
    request().start_time_edit->clear();
    request().start_time_edit->setFocus();
    // The cursor goes to the start so typing fills the mask from its first position.
    request().start_time_edit->home(false);
    QTest::keyClicks(request().start_time_edit, QString::fromLatin1(c.keys));
    EXPECT_EQ(request().start_time_text(), c.given) << c.keys;
  }
}

TEST_F(RequestWindow, TheDisplayListCarriesTwoMillionLinesAsTheyAre) {
  write_settings("");
  start();
  display_lines lines;
  // 1,999,999 filler lines plus one CP1251 line make the two million rows checked below.
  for (int i = 1; i < 2'000'000; ++i) lines.append("  Line with trailing blanks    ");
  lines.append(text::utf8_to_cp1251("  Сума                          12.50   "));
  request().display_changed(lines);
  request().show();
  request().display_list->scrollToBottom();
  QCoreApplication::processEvents();
  QAbstractItemModel* model = request().display_list->model();
  ASSERT_EQ(model->rowCount(), 2'000'000);
  // The last row must come back as the same text converted to UTF-8, with its blanks kept.
  EXPECT_EQ(utf8(model->data(model->index(1'999'999, 0)).toString()), "  Сума                          12.50   ");
  EXPECT_EQ(utf8(model->data(model->index(0, 0)).toString()), "  Line with trailing blanks    ");
  // The display is handed back the logic's own lines so the window ends up in step with its model.
  request().display_changed(app->request_logic().display());
}

TEST_F(RequestWindow, AuditListsTheFindingsAndADoubleClickShowsTheirDocument) {
  // The third receipt's total no longer matches its lines.
  std::string tape = sim::make_tape(30);
  std::size_t end = 0;
  // After three finds, end points at the third "<E " element.
  for (int k = 0; k < 3; ++k) end = tape.find("<E ", end + 1);
  // The offset 5 is the length of the SM attribute's prefix, so a 9 is put before the value's
  // first digit, for example 12.50 becomes 912.50.
  tape.insert(tape.find(" SM=\"", end) + 5, "9");
  sim_harness sim(sim_test_config(tape));
  write_settings(sim.identity().fiscal_number);
  start();
  open_request_window(sim, 0);
  request_numbers(check_and_z, "1", "12");
  ASSERT_GT(request().display().rowCount(), 10);

  click(find_control<QPushButton>(&request(), "auditButton"));
  ui::audit_findings_dialog& findings = *app->audit_form;
  ASSERT_TRUE(findings.isVisible());
  EXPECT_EQ(utf8(findings.windowTitle()), "Проверка документов");
  QTableWidget* table = find_control<QTableWidget>(&findings, "findingsTable");
  ASSERT_NE(table, nullptr);
  const QStringList captions = {"Документ", "Правило", "Ожидалось", "Найдено"};
  for (int c = 0; c < captions.size(); ++c) EXPECT_EQ(table->horizontalHeaderItem(c)->text(), captions[c]);
  int total_row = -1;
  for (int row = 0; row < table->rowCount(); ++row)
    if (table->item(row, 1)->text().startsWith("receipt.total")) total_row = row;
  ASSERT_GE(total_row, 0) << "rows: " << table->rowCount();
  // The first column carries the document's index in its user data.
  const int di = static_cast<int>(table->item(total_row, 0)->data(Qt::UserRole).toLongLong());

  // A double-click shows that document's first line in the display.
  const std::optional<std::size_t> line = app->request_logic().display_line_of(di);
  ASSERT_TRUE(line.has_value());
  EXPECT_GT(*line, 0u);
  // Emitting the signal directly stands in for a real double-click on that row.
  emit table->cellDoubleClicked(total_row, 2);
  EXPECT_EQ(request().display_list->currentIndex().row(), static_cast<int>(*line));

  // A clean tape's documents give an empty table.
  app->request_logic().empty_model();
  click(find_control<QPushButton>(&request(), "auditButton"));
  // The same table is reused by the audit window, so its row count is read again after the second
  // audit.
  EXPECT_EQ(table->rowCount(), 0);
}

}  // namespace
}  // namespace ejscope::testing
