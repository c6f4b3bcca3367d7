/*
 * Tests that PrinterResultsx stores each record unchanged and shows at most one message, the one
 * for the first set flag bit in its fixed test order. Also tests that command_name maps Datecs
 * command codes to names, with one fallback name for codes it does not know.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datecs/command_names.h"
#include "datecs/printer_results.h"
#include "text/cp1251.h"
#include "support/recording_message_box.h"

namespace ejscope::datecs {
namespace {

// Mask with only bit n set; n must be below 32.
std::uint32_t bit(int n) { return 1u << n; }

TEST(DatecsPrinterResults, FirstFlagInTestOrderIsShown) {
  struct Case {
    std::uint32_t flags;
    const char* message;  // nullptr: no message box
  };
  // Bits 6 and 8 share one message; bit 27 alone has its own, but when bit 1 is also set the bit 1
  // text wins.
  const Case cases[] = {
      {bit(0), "Синтаксическая ошибка"},
      {bit(1) | bit(27), "Неверная команда"},
      {bit(2), "Дата и время неверны"},
      {bit(3), "Ошибка печати"},
      {bit(4), "Арифметическое переполнение"},
      {bit(5), "Команда не разрешена - Возможен запрос несуществующего номера чека"},
      {bit(6), "Обнуление ОЗУ"},
      {bit(8), "Обнуление ОЗУ"},
      {bit(9), "Нет бумаги"},
      {bit(13), "Не модуля фиск. памяти"},
      {bit(16), "Ошибка записи в фиск. память"},
      {bit(17), "Фиск. память переполнена"},
      {bit(18), "Запись в фиск. память запрещена"},
      {bit(19), "Ошибка последнего Z-отчета"},
      {bit(20), "В фиск. памяти мало места"},
      {bit(24), "Ошибка протокола"},
      {bit(25), "Ошибка приема команды"},
      {bit(26), "Таймаут"},
      {bit(27), "Общая ошибка"},
      {bit(28), "Общая ошибка фиск. памяти"},
      // Order: bit 20 is tested before bits 16..19, bit 13 before bit 20.
      {bit(20) | bit(16), "В фиск. памяти мало места"},
      {bit(13) | bit(20), "Не модуля фиск. памяти"},
      {bit(9) | bit(0), "Синтаксическая ошибка"},
      {bit(28) | bit(26), "Таймаут"},
      // Flags without a message.
      {bit(7), nullptr},
      {bit(10) | bit(11) | bit(12) | bit(14) | bit(21) | bit(22) | bit(23), nullptr},
      {0, nullptr},
  };
  // A fresh store, box and handler per case, so no message carries over.
  for (const auto& c : cases) {
    last_reply store;
    testing::recording_message_box box;
    PrinterResultsx handler(store, box);
    reply_record r;
    r.flags = c.flags;
    r.count = 2;
    r.fields[1] = "kept";
    // The flags and the fields must reach store as given.
    handler(r);
    EXPECT_EQ(store.datecs_reply.flags, c.flags);
    EXPECT_EQ(store.datecs_reply.fields[1], "kept");
    if (c.message == nullptr) {
      EXPECT_TRUE(box.shown.empty()) << c.flags;
    } else {
      ASSERT_EQ(box.shown.size(), 1u) << c.flags;
      EXPECT_EQ(box.texts()[0], text::utf8_to_cp1251(c.message)) << c.flags;
    }
  }
}

// Unknown codes, negative ones included, get the same fallback name that 0x20 has.
TEST(DatecsCommandNames, LookupAndFallback) {
  struct Case {
    int code;
    const char* name;
  };
  const Case cases[] = {
      {0x20, "Неверная команда"},
      {0x24, "Неверная команда"},
      {0xF0, "Неверная команда"},
      {0xEF, "Неверная команда"},
      {0x1F, "Неверная команда"},
      {-1, "Неверная команда"},
      {0x21, "Очистка дисплея"},
      {0x34, "Регистрация продажи  и вывод на дисплей"},
      {0x5A, "Запрос диагностической информации"},
      {0x77, "Обнулить операторские пароли"},
      {0xA7, "Команда A7h: Вывод документов в электронном виде"},
      {0xEB, "Команда EBh: Печать интервала документов"},
      {0xEE, "Команда EEh: Вывод интервала документов в электронном виде по дате"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(command_name(c.code), text::utf8_to_cp1251(c.name)) << c.code;
  }
}

// Counts codes from 0x21 to 0xEE whose name differs from the fallback for 0x20; exactly 66 are
// named.
TEST(DatecsCommandNames, SixtySixNamedCodes) {
  int named = 0;
  for (int code = 0x21; code <= 0xEE; ++code) {
    if (command_name(code) != command_name(0x20)) ++named;
  }
  EXPECT_EQ(named, 66);
}

}  // namespace
}  // namespace ejscope::datecs
