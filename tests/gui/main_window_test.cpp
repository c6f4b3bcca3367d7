// The main window as a user meets it: first start, connecting through each
// protocol, failures, abort, disconnect and the settings written at close.
#include <QMenu>
#include <QStatusBar>
#include <QTimer>

#include "gui_fixture.h"
#include "ui/controls.h"

namespace ejscope::testing {
namespace {

using ui::radio_group;
using ui::shape;

// Gives the main-window tests their own suite name over the shared gui_test fixture, which adds
// nothing of its own.
class MainWindow : public gui_test {};

// Builds a fault rule that sets only the kind and leaves every other field at its default, which
// is all these tests need to make the simulator misbehave.
sim::fault_rule fault(sim::fault_kind kind) {
  sim::fault_rule rule;
  rule.kind = kind;
  return rule;
}

// No settings are written first, so start() finds no ini file; the single dialog and the exact
// file bytes, with CRLF line endings, show that the file is created with its defaults before the
// fields are filled from it.
TEST_F(MainWindow, FirstStartWithoutSettingsCreatesTheFileAndFillsTheFields) {
  start();
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Файл ejscope.ini отсутствует.\n Создание файла!"});
  EXPECT_EQ(file_bytes(folder.path() / "ejscope.ini"),
            "[Connection]\r\nIPAddres=127.0.0.1\r\n[Property]\r\nColvo=1\r\nID=\r\n");
  EXPECT_EQ(utf8(address_edit()->text()), "127.0.0.1");
  EXPECT_EQ(utf8(identifier_edit()->text()), "");
  EXPECT_TRUE(app->main_logic().show_quantity_form());
  EXPECT_EQ(utf8(main().windowTitle()), "Соединение с РРО вер. 1.31 от 02.03.2016");
}

TEST_F(MainWindow, ControlsStartWithTheirCaptionsAndStates) {
  // The identifier written here is what the identifier field must show later in the test, and no
  // dialog may appear because the settings file exists.
  write_settings("3000123456");
  start();
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(utf8(find_control<QLabel>(&main(), "addressLabel")->text()), "IP адрес:");
  EXPECT_EQ(utf8(find_control<QGroupBox>(&main(), "connectionGroup")->title()), "Подключение к  сокету TCP/IP");
  auto* protocols = find_control<radio_group>(&main(), "protocolGroup");
  auto* kinds = find_control<radio_group>(&main(), "identifierKindGroup");
  EXPECT_EQ(utf8(protocols->title()), "Протокол");
  EXPECT_EQ(utf8(kinds->title()), "Призн. исп.");
  // Protocol item 0 and identifier-kind item 1 are the selections a fresh start must show.
  EXPECT_EQ(protocols->item_index(), 0);
  EXPECT_EQ(kinds->item_index(), 1);
  EXPECT_EQ(utf8(find_control<QAbstractButton>(protocols, "Item1")->text()), "Kelvora");
  EXPECT_EQ(utf8(find_control<QAbstractButton>(kinds, "Item0")->text()), "ID_DEV");
  EXPECT_EQ(utf8(connect_button()->text()), "Подключить");
  EXPECT_EQ(find_control<shape>(&main(), "connectionIndicator")->brush_color(), 255);
  EXPECT_EQ(utf8(find_control<QPushButton>(&main(), "closeButton")->text()), "Закрыть");
  EXPECT_TRUE(find_control<QPushButton>(&main(), "closeButton")->isEnabled());
  auto* klef = find_control<QMenu>(&main(), "journalMenu");
  EXPECT_EQ(utf8(klef->title()), "КЛЭФ");
  EXPECT_FALSE(klef->menuAction()->isEnabled());
  EXPECT_EQ(utf8(main().journal_output_action->text()), "Вывод документов в электронном виде");
  EXPECT_EQ(utf8(main().about_action->text()), "О программе...");
  EXPECT_TRUE(main().about_action->isEnabled());
  EXPECT_EQ(utf8(identifier_edit()->text()), "3000123456");
  auto* bar = find_control<QStatusBar>(&main(), "statusBar");
  // The first three panels have fixed widths; the fourth value is only a lower bound, checked with
  // EXPECT_GE below.
  const int widths[] = {170, 120, 120, 50};
  for (int i = 0; i < 4; ++i) {
    auto* panel = find_control<QLabel>(bar, ("statusPanel" + std::to_string(i)).c_str());
    // The last panel runs to the window's edge.
    if (i < 3)
      EXPECT_EQ(panel->width(), widths[i]) << "panel " << i;
    else
      EXPECT_GE(panel->width(), widths[i]);
    EXPECT_TRUE(panel->text().isEmpty());
  }
}

// The parameter is the protocol radio index, 0 or 1, in the order of the group's items; the name
// generator below turns it into the suffix of each test's name.
class MainWindowConnect : public gui_test, public ::testing::WithParamInterface<int> {};

// The panels as the simulator's register fills them: Datecs sets panels 1
// and 3 (version, firmware date), Kelvora all four.
std::vector<std::string> expected_panels(int protocol_index, const sim::identity& id) {
  // For Datecs, panels 0 and 2 stay empty and the firmware text is converted from CP1251 because
  // the identity keeps it in that encoding; for Kelvora all four panels come from the identity as
  // stored.
  if (protocol_index == 0) return {"", "3.00", "", text::cp1251_to_utf8(id.datecs_firmware)};
  return {"Kelvora-01", id.dev_id, id.fiscal_number, id.kelvora_firmware};
}

TEST_P(MainWindowConnect, ConnectsFillsThePanelsAndDisconnectClearsThem) {
  sim_harness sim;
  write_settings(sim.identity().fiscal_number);
  start();
  connect_to(sim, GetParam());
  // The streamed text is built only when the check fails, so front() is read only when there is a
  // message.
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
  EXPECT_EQ(main().connection_indicator->brush_color(), 65280);
  EXPECT_EQ(utf8(connect_button()->text()), "Отключить");
  EXPECT_TRUE(main().journal_menu->menuAction()->isEnabled());
  const std::vector<std::string> panels = expected_panels(GetParam(), sim.identity());
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(utf8(main().status_panels[i]->text()), panels[i]) << "panel " << i;
  // Every panel's text is whole, and every panel lies inside the window.
  QCoreApplication::processEvents();
  std::vector<QLabel*> shown(main().status_panels.begin(), main().status_panels.end());
  shown.push_back(main().archive_panel);
  for (QLabel* panel : shown) {
    // A width no smaller than the size hint means the panel's text is not clipped.
    EXPECT_GE(panel->width(), panel->sizeHint().width()) << utf8(panel->objectName());
    // The panel's right edge, mapped into window coordinates, must not pass the window's width.
    EXPECT_LE(panel->mapTo(&main(), QPoint(panel->width(), 0)).x(), main().width()) << utf8(panel->objectName());
  }
  EXPECT_EQ(utf8(main().archive_panel->text()), "В архиве: 0");
  EXPECT_FALSE(app->wait_form->isVisible());

  // The same button now disconnects, because its caption has switched; the checks below expect
  // every connected state to be undone with no dialog.
  click(connect_button());
  EXPECT_EQ(main().connection_indicator->brush_color(), 255);
  EXPECT_EQ(utf8(connect_button()->text()), "Подключить");
  EXPECT_FALSE(main().journal_menu->menuAction()->isEnabled());
  for (QLabel* panel : main().status_panels) EXPECT_TRUE(panel->text().isEmpty());
  EXPECT_TRUE(main().archive_panel->text().isEmpty());
  EXPECT_TRUE(dialogs.messages.empty());
}

// Names the two instances after the protocols so a failure shows which one broke.
INSTANTIATE_TEST_SUITE_P(EachProtocol, MainWindowConnect,
                         ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Datecs" : "Kelvora"; });

TEST_F(MainWindow, ConnectToAClosedPortReportsTheAddress) {
  write_settings("3000123456");
  start();
  app->main_logic().set_port_override(1);  // nothing listens on port 1 of the loopback
  click(connect_button());
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Сервер не отвечает, проверьте IP адрес"});
  EXPECT_EQ(main().connection_indicator->brush_color(), 255);
  EXPECT_EQ(utf8(connect_button()->text()), "Подключить");
  EXPECT_FALSE(main().journal_menu->menuAction()->isEnabled());
}

// Unlike the closed port, the socket opens here and only the gateway's reply is wrong, which leads
// to the longer message about the register's settings.
TEST_F(MainWindow, AWrongGatewayReplyReportsTheSettings) {
  sim_harness sim;
  sim.fault(fault(sim::fault_kind::wrong_ready));
  write_settings(sim.identity().fiscal_number);
  start();
  connect_to(sim, 0);
  EXPECT_EQ(dialogs.texts(),
            std::vector<std::string>{
                "Сервер не отвечает, проверьте настройки РРО (IP адрес или удаленный доступ)"});
  EXPECT_EQ(main().connection_indicator->brush_color(), 255);
  EXPECT_FALSE(main().journal_menu->menuAction()->isEnabled());
}

TEST_F(MainWindow, AbortInTheWaitWindowEndsTheHandshake) {
  silent_gateway gateway;
  write_settings("3000123456");
  start();
  app->main_logic().set_port_override(gateway.port());
  QString countdown_seen;
  bool shown_while_waiting = false;
  // The timer is set before the click because the click does not return until the handshake ends;
  // it fires inside the wait window's loop 150 ms later, records what the window shows and presses
  // abort.
  QTimer::singleShot(150, app->wait_form.get(), [&] {
    shown_while_waiting = app->wait_form->isVisible();
    countdown_seen = app->wait_form->countdown_label->text();
    click(find_control<QPushButton>(app->wait_form.get(), "abortButton"));
  });
  click(connect_button());
  EXPECT_TRUE(shown_while_waiting);
  EXPECT_EQ(utf8(app->wait_form->windowTitle()), "ejscope");
  EXPECT_EQ(utf8(app->wait_form->prompt_label->text()), "Запрос соединения:");
  EXPECT_EQ(utf8(app->wait_form->abort_button->text()), "Прервать");
  // Only the start of the countdown text is fixed; whatever follows it is not checked.
  EXPECT_TRUE(countdown_seen.startsWith(QStringLiteral("3 : "))) << utf8(countdown_seen);
  EXPECT_EQ(dialogs.texts(),
            std::vector<std::string>{
                "Сервер не отвечает, проверьте настройки РРО (IP адрес или удаленный доступ)"});
  EXPECT_FALSE(app->wait_form->isVisible());
  // After the abort the request flag is cleared again, so a later wait does not start out aborted.
  EXPECT_FALSE(app->wait_form->abort_requested());
  EXPECT_EQ(main().connection_indicator->brush_color(), 255);
}

TEST_F(MainWindow, ASecondPressWhileWaitingIsRefused) {
  silent_gateway gateway;
  write_settings("3000123456");
  start();
  app->main_logic().set_port_override(gateway.port());
  int presses_seen = 0;
  // Inside the wait, a second press must produce no dialog; the abort then ends the first connect,
  // whose failure is the only message counted afterwards.
  QTimer::singleShot(100, app->wait_form.get(), [&] {
    click(connect_button());  // refused: the first connect is still waiting
    presses_seen = static_cast<int>(dialogs.messages.size());
    click(app->wait_form->abort_button);
  });
  click(connect_button());
  EXPECT_EQ(presses_seen, 0);
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(MainWindow, AbortDuringADatecsCommandEndsItWithoutAReply) {
  sim_harness sim;
  sim.fault(fault(sim::fault_kind::silence));  // the first reply after "Ready": 5Ah
  write_settings(sim.identity().fiscal_number);
  start();
  bool countdown_shown = false;
  QTimer::singleShot(150, app->wait_form.get(), [&] {
    countdown_shown = app->wait_form->isVisible() && !app->wait_form->countdown_label->text().isEmpty();
    click(app->wait_form->abort_button);
  });
  // The timer above is already set when connect_to runs, so it fires while the Datecs command
  // waits for the silenced reply.
  connect_to(sim, 0);
  EXPECT_TRUE(countdown_shown);
  EXPECT_FALSE(app->wait_form->isVisible());
  EXPECT_FALSE(app->wait_form->abort_requested());
  ASSERT_FALSE(dialogs.messages.empty());
  // Only the first message is checked; ASSERT_FALSE above keeps front() from being read on an
  // empty list.
  EXPECT_EQ(dialogs.messages.front().text, "Таймаут");
}

TEST_F(MainWindow, ClosingWritesAddressAndIdentifierBack) {
  write_settings("3000123456");
  start();
  address_edit()->setText(QStringLiteral("10.0.0.7"));
  identifier_edit()->setText(QStringLiteral("KV0000001"));
  // close() returning true means the window accepted closing; the settings are written at that
  // point.
  EXPECT_TRUE(main().close());
  const std::string ini = file_bytes(folder.path() / "ejscope.ini");
  // The ini is searched for substrings because it also holds other keys whose order is not
  // checked.
  EXPECT_NE(ini.find("IPAddres=10.0.0.7"), std::string::npos) << ini;
  EXPECT_NE(ini.find("ID=KV0000001"), std::string::npos) << ini;
}

TEST_F(MainWindow, AboutWindowShowsNameAndVersionAndCloses) {
  // An empty identifier is enough here, since the about window does not depend on the connection.
  write_settings("");
  start();
  main().about_action->trigger();
  ui::about_dialog& about = *app->about_form;
  ASSERT_TRUE(about.isVisible());
  EXPECT_EQ(utf8(about.name_label->text()), "ejscope");
  EXPECT_EQ(utf8(about.version_label->text()), "вер. 1.31 от 02.03.2016");
  EXPECT_FALSE(about.description_label->text().isEmpty());
  click(about.ok_button);
  EXPECT_FALSE(about.isVisible());
}

}  // namespace
}  // namespace ejscope::testing
